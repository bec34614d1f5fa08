/*
 * Places the picture in whole surface pixels; bars_beside then takes that rectangle with the same
 * surface size and returns what is left around it.
 */
#include "device/picture/picture_layout.h"

#include <algorithm>
#include <cstring>

#include "machine/screen.h"

namespace vorella {

namespace {

PictureLayout centred(int surface_width, int surface_height, int width, int height) {
  return {(surface_width - width) / 2, (surface_height - height) / 2, width, height};
}

}  // namespace

PictureLayout layout_picture(int surface_width, int surface_height, ScaleMode mode) {
  if (surface_width <= 0 || surface_height <= 0) return {};
  if (mode == ScaleMode::whole) {
    // On 1920 x 1080 the factor is min(3, 2) = 2, which gives 1280 x 960 at (320, 60).
    const int factor = std::min(surface_width / screen_width, surface_height / screen_height);
    if (factor >= 1)
      return centred(surface_width, surface_height, screen_width * factor, screen_height * factor);
    // No whole multiple fits: scaled down like the fill.
  }
  // The largest 4:3 area: the full width where the surface is taller than 4:3, else the
  // full height. Widths in 64-bit so that huge surfaces cannot overflow.
  int width = 0;
  int height = 0;
  // 1920 x 1080 compares 5760 with 4320, so the height rules and the width becomes 1440.
  if (static_cast<long long>(surface_width) * 3 <= static_cast<long long>(surface_height) * 4) {
    width = surface_width;
    height = static_cast<int>(static_cast<long long>(surface_width) * 3 / 4);
  } else {
    height = surface_height;
    width = static_cast<int>(static_cast<long long>(surface_height) * 4 / 3);
  }
  // A 1 x 1 surface gives a height of 1 * 3 / 4 = 0, raised to 1 here.
  return centred(surface_width, surface_height, std::max(width, 1), std::max(height, 1));
}

PictureBars bars_beside(const PictureLayout& picture, int surface_width, int surface_height) {
  const int right = picture.x + picture.width;
  const int bottom = picture.y + picture.height;
  // The top and bottom bars span the full width and the side bars only the picture's rows, so no
  // corner is covered twice.
  const std::array<PictureLayout, 4> all{
      {{0, 0, surface_width, picture.y},
       {0, bottom, surface_width, surface_height - bottom},
       {0, picture.y, picture.x, picture.height},
       {right, picture.y, surface_width - right, picture.height}}};
  PictureBars found;
  for (const PictureLayout& bar : all)
    if (!bar.empty()) found.bars[static_cast<size_t>(found.count++)] = bar;
  return found;
}

ScaleMode scale_mode_from(const char* setting) {
  // Null is tested first because strcmp needs a real string.
  if (setting != nullptr && std::strcmp(setting, "whole") == 0) return ScaleMode::whole;
  return ScaleMode::fill;
}

}  // namespace vorella
