#pragma once

namespace vorella {

// Where in the code an operation was called from: a default argument `CodePlace where = {}`
// takes the caller's file and line.
struct CodePlace {
  constexpr CodePlace(const char* file_in = __builtin_FILE(), unsigned line_in = __builtin_LINE())
      : file(file_in), line(line_in) {}
  const char* file;
  unsigned line;
};

}  // namespace vorella
