// Shared memory for a display server: what it gives, and the words when it cannot.
#include "platform/posix/shared_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace vorella {
namespace {

TEST(SharedMemory, IsWritableAndItsDescriptorHasTheSize) {
  std::string reason;
  auto memory = SharedMemory::make("vorella-test", 4096 * 3, reason);
  ASSERT_NE(memory, nullptr) << reason;
  std::memset(memory->data(), 0x5A, memory->bytes());
  struct stat info {};
  ASSERT_EQ(::fstat(memory->descriptor(), &info), 0);
  EXPECT_EQ(info.st_size, 4096 * 3);
  EXPECT_EQ(static_cast<uint8_t*>(memory->data())[4096 * 3 - 1], 0x5A);
}

TEST(SharedMemory, AFailureNamesTheCallAndTheSystemsWords) {
  std::string reason;
  // More than a file offset can hold: the size is refused by the system.
  const size_t too_big = std::numeric_limits<size_t>::max();
  EXPECT_EQ(SharedMemory::make("vorella-test", too_big, reason), nullptr);
  EXPECT_EQ(reason, "ftruncate for " + std::to_string(too_big) +
                        " bytes of shared memory: " + std::strerror(EINVAL));
}

}  // namespace
}  // namespace vorella
