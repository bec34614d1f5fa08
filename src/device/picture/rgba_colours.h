#pragma once

#include <array>
#include <cstdint>

#include "machine/screen.h"

namespace vorella {

// The palette's colours as RGBA bytes in memory order, each 6-bit level v widened to
// (v << 2) | (v >> 4) as in the live window and the renderer's PNG.
std::array<uint32_t, 16> rgba_colours(const Palette& palette);

// The whole picture in those colours, 640 x 480, without counting it as shown.
void copy_rgba_picture(const Screen& screen, uint32_t* pixels);

}  // namespace vorella
