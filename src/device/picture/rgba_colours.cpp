#include "device/picture/rgba_colours.h"

#include "machine/palette_colour.h"

namespace vorella {

std::array<uint32_t, 16> rgba_colours(const Palette& palette) {
  // RGBA bytes in memory: red in the lowest byte of each little-endian word.
  return colour_table(palette, [](Rgb8 c) {
    return uint32_t{c.red} | uint32_t{c.green} << 8 | uint32_t{c.blue} << 16 | 0xFF000000u;
  });
}

void copy_rgba_picture(const Screen& screen, uint32_t* pixels) {
  const std::array<uint32_t, 16> colours = rgba_colours(screen.palette);
  for (size_t i = 0; i < static_cast<size_t>(screen_width) * screen_height; ++i)
    pixels[i] = colours[screen.pixels[i] & 15];
}

}  // namespace vorella
