#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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

// A file open for reading, read through a buffer so that a huge file never sits in memory;
// closed when it goes. The buffer is on the heap: readers live on the stack, which the page
// keeps small.
class InputFile {
 public:
  virtual ~InputFile() = default;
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

 protected:
  InputFile() = default;
  // Reads the file's next bytes into the buffer and says how many; 0 at its end. A failed read
  // raises its run error.
  virtual size_t read_next(std::span<uint8_t> buffer) = 0;

 private:
  bool refill() {
    next_ = 0;
    end_ = read_next(buffer_);
    return end_ > 0;
  }

  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(65536);
  size_t next_ = 0;
  size_t end_ = 0;
};

// Where the program reads and saves its files, by bare name: the folder it runs in on Linux,
// the page's storage in the browser, a folder of their own in the tests.
class Files {
 public:
  virtual ~Files() = default;

  // The regular file of that name, open for reading under a shared lock. Anything but a
  // regular file is refused as an access error.
  std::unique_ptr<InputFile> open_input(const char* name, FileRoles roles, CodePlace where = {}) {
    return open_input_at(name, roles, where);
  }
  // Replaces the whole content of the file with the bytes, so that it holds either its old
  // content or the new one whole, never a mix, and keeps its owner, group and mode. A link is
  // followed and stays; no other file is touched.
  void replace(const char* name, std::string_view bytes, CodePlace where = {}) {
    replace_at(name, bytes, where);
  }

 protected:
  virtual std::unique_ptr<InputFile> open_input_at(const char* name, FileRoles roles,
                                                   CodePlace where) = 0;
  virtual void replace_at(const char* name, std::string_view bytes, CodePlace where) = 0;
};

}  // namespace vorella
