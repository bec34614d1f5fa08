#pragma once

#include <string>

#include "base/run_error.h"
#include "base/text_file_source.h"

namespace vorella {

inline constexpr size_t longest_read_me_line = 32767;

// Reads the read-me file line by line from a byte source with peek() and get() (-1 at the
// physical end). A line ends at CR (a LF right behind it belongs to the line end); a LF
// elsewhere is a character; bytes 00 are dropped; Ctrl-Z ends the file.
template <class Source>
class ReadMeReader {
 public:
  explicit ReadMeReader(Source& source) : source_(source) {}

  bool at_end() { return peek() == end_of_file; }

  void read_line(std::string& line) {
    line.clear();
    for (;;) {
      const int byte = get();
      if (byte == end_of_file) return;
      if (byte == '\r') {
        if (peek() == '\n') get();
        return;
      }
      if (byte == 0) continue;
      append(line, static_cast<char>(byte));
      if (byte == '\n' && peek() == '\r') append(line, static_cast<char>(get()));
    }
  }

 private:
  static constexpr int end_of_file = TextFileSource<Source>::end_of_file;

  int peek() { return source_.peek(); }
  int get() { return source_.get(); }
  static void append(std::string& line, char c) {
    if (line.size() == longest_read_me_line)
      raise_run_error(RunError::illegal_function_call,
                      "READVRL.TXT: a line is longer than 32767 characters");
    line.push_back(c);
  }

  TextFileSource<Source> source_;
};

}  // namespace vorella
