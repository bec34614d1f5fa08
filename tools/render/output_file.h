#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vorella {

// Why no new file can be made in the folder, or nothing when one can: it makes one there and
// removes it again, which answers for permissions, read-only mounts and missing folders alike.
std::optional<std::string> folder_refusal(const std::string& folder);

// Why write_whole_file could not write the file at path, as far as can be told before
// writing (no room on the disk shows only then), or nothing.
std::optional<std::string> output_refusal(const std::string& path);

// Makes the bytes the whole content of the file at path. A new or regular file is written to
// a temporary file beside it (beside a link's target) that is renamed over it once whole and
// removed on any failure, so that the file is never left half written; a replaced file keeps
// its mode. A device or a pipe is written directly. On failure says why, with the system's
// reason.
bool write_whole_file(const std::string& path, std::span<const uint8_t> bytes, std::string& reason);

}  // namespace vorella
