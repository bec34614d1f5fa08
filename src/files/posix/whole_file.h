#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/code_place.h"
#include "files/file.h"

namespace vorella {

// How a whole-file write names its failures, and how large its files may grow.
struct WholeFileRules {
  FileRoles roles;
  // Larger than any file written this way (see TemporaryFile).
  off_t largest_bytes = 0;
};

// Makes the bytes the whole content of the file at path, so that the file holds either its
// old content or the new one whole, never a mix, on the disk before this returns, and keeps
// its owner, group and mode; a new file gets the umask's mode. Only regular files are
// written. A link is followed and stays,
// a link that points nowhere makes its target; no other file is touched. A file without any
// write bit is read-only, refused even where the system would allow root. Where the folder
// takes no new file, an existing file is rewritten where it stands. Failures are run errors,
// their detail "path: the system's reason".
void write_whole_file(const std::string& path, std::string_view bytes, const WholeFileRules& rules,
                      CodePlace where = {});

}  // namespace vorella
