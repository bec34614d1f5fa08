#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vorella {

// Makes the bytes the whole content of the file at path, as a save writes its file: never
// left half written, a replaced file keeps its mode, a link is written through to its target
// (made where it is missing). A device or a pipe is written directly. On failure says why,
// with the system's reason.
bool write_output_file(const std::string& path, std::span<const uint8_t> bytes,
                       std::string& reason);

}  // namespace vorella
