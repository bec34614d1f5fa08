#pragma once

#include <utility>

namespace vorella {

// A file descriptor closed when it goes out of scope.
class UniqueDescriptor {
 public:
  UniqueDescriptor() = default;
  explicit UniqueDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~UniqueDescriptor() { reset(); }
  UniqueDescriptor(UniqueDescriptor&& other) noexcept : descriptor_(other.release()) {}
  UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  int get() const { return descriptor_; }
  bool is_open() const { return descriptor_ >= 0; }
  void reset(int descriptor = -1);
  // Hands the descriptor over to the caller, who closes it.
  int release() { return std::exchange(descriptor_, -1); }
  // Closes now and tells whether the system reported a failure (errno holds it).
  bool close_checked();

 private:
  int descriptor_ = -1;
};

}  // namespace vorella
