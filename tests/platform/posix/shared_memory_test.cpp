// Shared memory for a display server: what it gives, and the words when it cannot.
#include "platform/posix/shared_memory.h"

#include <gtest/gtest.h>
#include <sys/shm.h>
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

// The X server attaches the segment by its id while this process has it; its name is already
// removed, so the segment goes when the last one lets go, and none is left behind.
TEST(SystemVSharedMemory, IsSharedByIdAndGoneWithItsLastUser) {
  std::string reason;
  auto memory = SystemVSharedMemory::make(4096 * 3, reason);
  ASSERT_NE(memory, nullptr) << reason;
  const int id = memory->id();
  std::memset(memory->data(), 0x5A, memory->bytes());
  shmid_ds status{};
  ASSERT_EQ(::shmctl(id, IPC_STAT, &status), 0);
  EXPECT_NE(status.shm_perm.mode & SHM_DEST, 0u) << "the segment's name is still there";
  EXPECT_EQ(status.shm_segsz, 4096u * 3);
  void* other = ::shmat(id, nullptr, SHM_RDONLY);
  ASSERT_NE(other, reinterpret_cast<void*>(-1)) << std::strerror(errno);
  EXPECT_EQ(static_cast<const uint8_t*>(other)[4096 * 3 - 1], 0x5A);
  memory.reset();
  EXPECT_EQ(static_cast<const uint8_t*>(other)[0], 0x5A);  // still there for the other user
  ASSERT_EQ(::shmdt(other), 0);
  EXPECT_NE(::shmctl(id, IPC_STAT, &status), 0) << "the segment outlived its users";
}

TEST(SystemVSharedMemory, AFailureNamesTheCallAndTheSystemsWords) {
  std::string reason;
  const size_t too_big = std::numeric_limits<size_t>::max();
  EXPECT_EQ(SystemVSharedMemory::make(too_big, reason), nullptr);
  EXPECT_EQ(reason, "shmget for " + std::to_string(too_big) +
                        " bytes of shared memory: " + std::strerror(EINVAL));
}

}  // namespace
}  // namespace vorella
