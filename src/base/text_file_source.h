#pragma once

namespace vorella {

// A byte source (peek() and get(), -1 at the physical end) read as a text file: it ends at the
// first Ctrl-Z (byte 1A), and nothing after that byte is ever read.
template <class Source>
class TextFileSource {
 public:
  static constexpr int end_of_file = -1;

  explicit TextFileSource(Source& source) : source_(source) {}

  int peek() {
    const int byte = source_.peek();
    return byte == 0x1A ? end_of_file : byte;
  }
  int get() {
    const int byte = peek();
    if (byte != end_of_file) source_.get();
    return byte;
  }

 private:
  Source& source_;
};

}  // namespace vorella
