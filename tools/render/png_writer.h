#pragma once

#include <string>

#include "device/screen.h"

namespace vorella {

// Writes the picture as an 8-bit indexed PNG with the 16 palette slots, each 6-bit level v
// widened to (v << 2) | (v >> 4). Returns false with the reason when the file cannot be written.
bool write_screen_png(const Screen& screen, const std::string& path, std::string& reason);

}  // namespace vorella
