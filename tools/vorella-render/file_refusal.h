#pragma once

#include <optional>
#include <string>

namespace vorella {

// Why write_output_file would refuse the path, as far as can be told before writing (no room
// on the disk shows only then), in the system's words, or nothing.
std::optional<std::string> output_refusal(const std::string& path);

// Why no new file can be made in the folder, or nothing when one can: it makes one there and
// removes it again, which answers for permissions, read-only mounts and missing folders alike.
std::optional<std::string> folder_refusal(const std::string& folder);

}  // namespace vorella
