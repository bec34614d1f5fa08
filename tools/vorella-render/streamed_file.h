#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vorella {

// A file read from its start as its bytes are wanted, through a small buffer, so that a huge
// file or an endless device never sits in memory. Pipes and devices are read like files;
// folders are refused.
class StreamedFile {
 public:
  // Opens the file for reading; on a refusal returns nothing and says why.
  static std::unique_ptr<StreamedFile> open(const std::string& path, std::string& reason);
  ~StreamedFile();
  StreamedFile(const StreamedFile&) = delete;
  StreamedFile& operator=(const StreamedFile&) = delete;

  // The next byte, or -1 at the end of the file or after a read error.
  int get() {
    if (next_ == end_ && !refill()) return -1;
    return buffer_[next_++];
  }
  // Why reading stopped before the end, or empty.
  const std::string& read_error() const { return read_error_; }

 private:
  StreamedFile(std::string path, int descriptor)
      : path_(std::move(path)), descriptor_(descriptor) {}
  bool refill();

  std::string path_;
  int descriptor_;
  std::string read_error_;
  std::array<uint8_t, 65536> buffer_{};
  size_t next_ = 0;
  size_t end_ = 0;
};

}  // namespace vorella
