#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/code_place.h"
#include "device/files/file.h"

namespace vorella {

// What a whole-file write finds acceptable at the name, and how it names its failures.
struct WholeFileRules {
  FileRoles roles;
  // A device or a pipe at the name takes the bytes as they are; without this only regular
  // files are written.
  bool writes_into_devices = false;
  // Larger than any file written this way (see TemporaryFile).
  off_t largest_bytes = 0;
};

// Makes the bytes the whole content of the file at path, so that the file holds either its
// old content or the new one whole, never a mix, on the disk before this returns, and keeps
// its owner, group and mode; a new file gets the umask's mode. A link is followed and stays,
// a link that points nowhere makes its target; no other file is touched. A file without any
// write bit is read-only, refused even where the system would allow root. Where the folder
// takes no new file, an existing file is rewritten where it stands. Failures are run errors,
// their detail "path: the system's reason".
void write_whole_file(const std::string& path, std::string_view bytes, const WholeFileRules& rules,
                      CodePlace where = {});

// Why write_whole_file would refuse the path, as far as can be told before writing (no room on
// the disk shows only then), in the system's words, or nothing.
std::optional<std::string> whole_file_refusal(const std::string& path, const WholeFileRules& rules);

// Why no new file can be made in the folder, or nothing when one can: it makes one there and
// removes it again, which answers for permissions, read-only mounts and missing folders alike.
std::optional<std::string> folder_refusal(const std::string& folder);

}  // namespace vorella
