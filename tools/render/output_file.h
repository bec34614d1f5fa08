#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vorella {

// Why write_output_file could not write the file at path, as far as can be told before
// writing (no room on the disk shows only then), or nothing.
std::optional<std::string> output_refusal(const std::string& path);

// Makes the bytes the whole content of the file at path, as a save writes its file: never
// left half written, a replaced file keeps its mode, a link is written through to its target
// (made where it is missing). A device or a pipe is written directly. On failure says why,
// with the system's reason.
bool write_output_file(const std::string& path, std::span<const uint8_t> bytes,
                       std::string& reason);

}  // namespace vorella
