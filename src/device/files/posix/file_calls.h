#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/code_place.h"
#include "base/run_error.h"

// System calls on files shared by the reader and the writer. Each retries an interrupted call
// only after looking at the end signals, so that no file operation outlasts a request to end.
namespace vorella::file_calls {

// A descriptor closed when it goes out of scope.
class UniqueDescriptor {
 public:
  UniqueDescriptor() = default;
  explicit UniqueDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~UniqueDescriptor() { reset(); }
  UniqueDescriptor(UniqueDescriptor&& other) noexcept
      : descriptor_(std::exchange(other.descriptor_, -1)) {}
  UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
  }

  int get() const { return descriptor_; }
  bool is_open() const { return descriptor_ >= 0; }
  void reset(int descriptor = -1);
  // Closes now and tells whether the system reported a failure (errno holds it).
  bool close_checked();

 private:
  int descriptor_ = -1;
};

// openat(2); -1 with errno on failure.
int open_at(int folder, const std::string& path, int flags, mode_t mode = 0);

// Takes a shared or exclusive flock. Another save of this program holds its lock only for the
// moment it takes to write one line, so a busy lock is waited for briefly; one held longer
// belongs to another program and is a sharing violation (false, errno EWOULDBLOCK).
bool lock_file(int descriptor, int operation);

// Writes all bytes at the offset; false with errno on failure (ENOSPC for a write of 0).
bool write_all_at(int descriptor, std::string_view bytes, off_t offset);

bool is_same_file(const struct stat& a, const struct stat& b);

[[noreturn]] void fail(RunError code, const std::string& name, int error_number, CodePlace where);
// Only regular files are read or written: a FIFO, a device or a directory would block the
// program, feed it without end, or is no settings file.
void refuse_unless_regular(const struct stat& info, const std::string& name, CodePlace where);

}  // namespace vorella::file_calls
