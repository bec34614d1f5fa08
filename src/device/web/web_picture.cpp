/*
 * Keeps an RGBA copy of the palette-indexed screen up to date. update() converts the changed area,
 * or the whole screen after a palette change, and returns that rectangle, with inclusive edges, so
 * that the caller knows which pixels are new.
 */
#include "device/web/web_picture.h"

namespace vorella {

namespace {

uint32_t widened(uint8_t level) {
  return static_cast<uint32_t>((level << 2) | (level >> 4));
}

}  // namespace

PixelArea RgbaPicture::update(Screen& screen, bool everything) {
  PixelArea area = screen.changed_area;
  // A new colour for a slot shows on every pixel of that index at once.
  if (everything || screen.changed_slots != 0) area = {0, 0, screen_width - 1, screen_height - 1};
  screen.mark_shown();
  if (area.empty()) return area;
  std::array<uint32_t, 16> colours{};
  for (size_t slot = 0; slot < colours.size(); ++slot) {
    const PaletteEntry& entry = screen.palette[slot];
    // Red goes in the lowest byte and full opacity in the highest; a level of 63 widens to 255.
    colours[slot] =
        widened(entry.red) | widened(entry.green) << 8 | widened(entry.blue) << 16 | 0xFF000000u;
  }
  for (int y = area.top; y <= area.bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * screen_width;
    for (int x = area.left; x <= area.right; ++x)
      pixels_[row + static_cast<size_t>(x)] =
          colours[screen.pixels[row + static_cast<size_t>(x)] & 15];
  }
  return area;
}

}  // namespace vorella
