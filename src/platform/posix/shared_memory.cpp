/*
 * Creates an anonymous memory file, sizes it and maps it shared and writable; the object that
 * takes both unmaps the memory when destroyed.
 */
#include "platform/posix/shared_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorella {

namespace {

// Reads errno, so it must run straight after the failing call, before another call can overwrite
// it.
std::string failure(const char* call, size_t bytes) {
  return std::string(call) + " for " + std::to_string(bytes) +
         " bytes of shared memory: " + std::strerror(errno);
}

}  // namespace

std::unique_ptr<SharedMemory> SharedMemory::make(const char* name, size_t bytes,
                                                 std::string& reason) {
  UniqueDescriptor descriptor(::memfd_create(name, MFD_CLOEXEC));
  if (!descriptor.is_open()) {
    reason = failure("memfd_create", bytes);
    return nullptr;
  }
  // A new memory file is empty, and touching mapped pages past its end raises SIGBUS, so the size
  // is set first.
  if (::ftruncate(descriptor.get(), static_cast<off_t>(bytes)) != 0) {
    reason = failure("ftruncate", bytes);
    return nullptr;
  }
  void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor.get(), 0);
  if (data == MAP_FAILED) {
    reason = failure("mmap", bytes);
    return nullptr;
  }
  return std::unique_ptr<SharedMemory>(new SharedMemory(std::move(descriptor), data, bytes));
}

SharedMemory::~SharedMemory() {
  ::munmap(data_, bytes_);
}

}  // namespace vorella
