#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "base/unique_descriptor.h"

namespace vorella {

// Memory that a display server can map too: an anonymous memory file of a fixed size, mapped
// here for writing. The display server is handed its descriptor.
class SharedMemory {
 public:
  // The memory, or null with the reason (the failing call and the system's words).
  static std::unique_ptr<SharedMemory> make(const char* name, size_t bytes, std::string& reason);
  ~SharedMemory();
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  void* data() const { return data_; }
  size_t bytes() const { return bytes_; }
  int descriptor() const { return descriptor_.get(); }

 private:
  SharedMemory(UniqueDescriptor descriptor, void* data, size_t bytes)
      : descriptor_(std::move(descriptor)), data_(data), bytes_(bytes) {}

  UniqueDescriptor descriptor_;
  void* data_;
  size_t bytes_;
};

}  // namespace vorella
