// Saving the settings: a line that replaces the old file whole.
#include "files/file.h"
#include "files/posix/whole_file.h"

namespace vorella {

namespace {

// Only regular files; larger than any line a save writes.
constexpr WholeFileRules save_rules{{RunError::path_file_access}, 256};

}  // namespace

void replace_file(const char* name, std::string_view bytes, CodePlace where) {
  write_whole_file(name, bytes, save_rules, where);
}

}  // namespace vorella
