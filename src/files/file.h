#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/code_place.h"
#include "base/run_error.h"

namespace vorella {

// How an open refusal that has no code of its own is reported: the settings file calls it an
// access error, the read-me viewer a missing file.
struct FileRoles {
  RunError unlisted_open_refusal;
};

// A regular file opened by bare name in the current folder for reading, under a shared lock,
// read through a buffer so that a huge file never sits in memory. Closed when it goes out of
// scope. Anything but a regular file is refused as an access error. The buffer is on the heap:
// readers live on the stack, which the page keeps small.
class InputFile {
 public:
  InputFile(const char* name, FileRoles roles, CodePlace where = {});
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The next byte without taking it, or -1 at the physical end of the file.
  int peek() {
    if (next_ == end_ && !refill()) return -1;
    return buffer_[next_];
  }
  int get() {
    const int byte = peek();
    if (byte >= 0) ++next_;
    return byte;
  }

 private:
  bool refill();

  std::string name_;
  CodePlace where_;
  int descriptor_ = -1;
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(65536);
  size_t next_ = 0;
  size_t end_ = 0;
};

// Replaces the whole content of a file in the current folder with the given bytes, so that
// the file holds either its old content or the new one whole, never a mix, and keeps its
// owner, group and mode. A link is followed and stays; no other file is touched.
void replace_file(const char* name, std::string_view bytes, CodePlace where = {});

// The one place where the system's errors become program errors.
RunError run_error_for_open(int error_number, FileRoles roles);
RunError run_error_for_io(int error_number);

}  // namespace vorella
