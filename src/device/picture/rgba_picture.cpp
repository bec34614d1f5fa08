/*
 * Keeps an RGBA copy of the picture and converts again only the area that changed. Each pixel's
 * slot number is looked up in a table made afresh from the palette, so a new colour reaches the
 * copy once its rows are in the area.
 */
#include "device/picture/rgba_picture.h"

#include "device/picture/present_area.h"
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

PixelArea RgbaPicture::update(Screen& screen, bool everything) {
  const PixelArea area = everything ? whole_picture_area : area_to_present(screen);
  // The area is worked out first because it depends on what changed since the last showing.
  screen.mark_shown();
  if (area.empty()) return area;
  const std::array<uint32_t, 16> colours = rgba_colours(screen.palette);
  // Right and bottom edges are inclusive.
  for (int y = area.top; y <= area.bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * screen_width;
    for (int x = area.left; x <= area.right; ++x)
      pixels_[row + static_cast<size_t>(x)] =
          colours[screen.pixels[row + static_cast<size_t>(x)] & 15];
  }
  return area;
}

}  // namespace vorella
