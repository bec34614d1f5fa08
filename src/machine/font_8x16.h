#pragma once

#include <array>
#include <cstdint>

namespace vorella {

// One 8 x 16 glyph: a byte per pixel row, the leftmost pixel in the top bit.
using Glyph = std::array<uint8_t, 16>;

// Code page 437 shapes for every character code.
extern const std::array<Glyph, 256> font_8x16;

}  // namespace vorella
