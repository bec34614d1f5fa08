#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/screen.h"

namespace vorella {

// The picture as an 8-bit indexed PNG with the 16 palette slots, each 6-bit level v widened
// to (v << 2) | (v >> 4). Returns false with the reason when it cannot be encoded.
bool encode_screen_png(const Screen& screen, std::vector<uint8_t>& png, std::string& reason);

// Encodes the picture and writes it whole to path; false with the reason on failure.
bool write_screen_png(const Screen& screen, const std::string& path, std::string& reason);

}  // namespace vorella
