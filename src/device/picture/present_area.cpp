#include "device/picture/present_area.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vorella {

PixelArea area_to_present(const Screen& screen) {
  PixelArea area = screen.changed_area;
  if (screen.changed_slots == 0) return area;
  std::array<bool, 16> recoloured{};
  for (size_t slot = 0; slot < 16; ++slot) recoloured[slot] = (screen.changed_slots >> slot) & 1;
  int top = screen_height;
  int bottom = -1;
  for (int y = 0; y < screen_height; ++y) {
    const ColourIndex* row = screen.pixels.data() + static_cast<ptrdiff_t>(y) * screen_width;
    if (std::any_of(row, row + screen_width,
                    [&](ColourIndex pixel) { return recoloured[pixel]; })) {
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (bottom < 0) return area;
  if (area.empty())
    return {0, static_cast<int16_t>(top), screen_width - 1, static_cast<int16_t>(bottom)};
  return {0, static_cast<int16_t>(std::min<int>(area.top, top)), screen_width - 1,
          static_cast<int16_t>(std::max<int>(area.bottom, bottom))};
}

}  // namespace vorella
