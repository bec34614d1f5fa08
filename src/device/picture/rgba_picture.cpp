#include "device/picture/rgba_picture.h"

#include "device/machine/palette_colour.h"
#include "device/picture/present_area.h"

namespace vorella {

PixelArea RgbaPicture::update(Screen& screen, bool everything) {
  const PixelArea area = everything ? whole_picture_area : area_to_present(screen);
  screen.mark_shown();
  if (area.empty()) return area;
  // RGBA bytes in memory: red in the lowest byte of each little-endian word.
  const std::array<uint32_t, 16> colours = colour_table(screen.palette, [](Rgb8 c) {
    return uint32_t{c.red} | uint32_t{c.green} << 8 | uint32_t{c.blue} << 16 | 0xFF000000u;
  });
  for (int y = area.top; y <= area.bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * screen_width;
    for (int x = area.left; x <= area.right; ++x)
      pixels_[row + static_cast<size_t>(x)] =
          colours[screen.pixels[row + static_cast<size_t>(x)] & 15];
  }
  return area;
}

}  // namespace vorella
