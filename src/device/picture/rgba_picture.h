#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/screen.h"

namespace vorella {

// The palette's colours as RGBA bytes in memory order, each 6-bit level v widened to
// (v << 2) | (v >> 4) as in the live window and the renderer's PNG.
std::array<uint32_t, 16> rgba_colours(const Palette& palette);

// The whole picture in those colours, 640 x 480, without counting it as shown.
void copy_rgba_picture(const Screen& screen, uint32_t* pixels);

// The picture as the canvas takes it: 640 x 480 RGBA bytes, each 6-bit level v widened to
// (v << 2) | (v >> 4) as in the live window and the renderer's PNG.
class RgbaPicture {
 public:
  RgbaPicture() : pixels_(static_cast<size_t>(screen_width) * screen_height, 0xFF000000u) {}

  // Converts what changed since the screen was last shown (all of it on a palette change or
  // when asked) and returns that area; the screen counts as shown afterwards.
  PixelArea update(Screen& screen, bool everything);

  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(pixels_.data()); }

 private:
  std::vector<uint32_t> pixels_;
};

}  // namespace vorella
