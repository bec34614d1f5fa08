#include "device/picture/rgba_picture.h"

#include <algorithm>

namespace vorella {

namespace {

uint32_t widened(uint8_t level) {
  return static_cast<uint32_t>((level << 2) | (level >> 4));
}

// The rows that hold a pixel of a recoloured slot, joined to the changed area: a new colour for
// a slot shows on every pixel of that index at once.
PixelArea area_to_show(const Screen& screen, bool everything) {
  if (everything) return {0, 0, screen_width - 1, screen_height - 1};
  PixelArea area = screen.changed_area;
  if (screen.changed_slots == 0) return area;
  int top = screen_height;
  int bottom = -1;
  for (int y = 0; y < screen_height; ++y) {
    const ColourIndex* row = &screen.pixels[static_cast<size_t>(y) * screen_width];
    for (int x = 0; x < screen_width; ++x) {
      if ((screen.changed_slots >> (row[x] & 15) & 1) != 0) {
        top = std::min(top, y);
        bottom = y;
        break;
      }
    }
  }
  if (bottom < 0) return area;
  if (area.empty())
    return {0, static_cast<int16_t>(top), screen_width - 1, static_cast<int16_t>(bottom)};
  return {0, static_cast<int16_t>(std::min<int>(area.top, top)), screen_width - 1,
          static_cast<int16_t>(std::max<int>(area.bottom, bottom))};
}

}  // namespace

std::array<uint32_t, 16> rgba_colours(const Palette& palette) {
  std::array<uint32_t, 16> colours{};
  for (size_t slot = 0; slot < colours.size(); ++slot) {
    const PaletteEntry& entry = palette[slot];
    colours[slot] =
        widened(entry.red) | widened(entry.green) << 8 | widened(entry.blue) << 16 | 0xFF000000u;
  }
  return colours;
}

void copy_rgba_picture(const Screen& screen, uint32_t* pixels) {
  const std::array<uint32_t, 16> colours = rgba_colours(screen.palette);
  for (size_t i = 0; i < static_cast<size_t>(screen_width) * screen_height; ++i)
    pixels[i] = colours[screen.pixels[i] & 15];
}

PixelArea RgbaPicture::update(Screen& screen, bool everything) {
  const PixelArea area = area_to_show(screen, everything);
  screen.mark_shown();
  if (area.empty()) return area;
  const std::array<uint32_t, 16> colours = rgba_colours(screen.palette);
  for (int y = area.top; y <= area.bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * screen_width;
    for (int x = area.left; x <= area.right; ++x)
      pixels_[row + static_cast<size_t>(x)] =
          colours[screen.pixels[row + static_cast<size_t>(x)] & 15];
  }
  return area;
}

}  // namespace vorella
