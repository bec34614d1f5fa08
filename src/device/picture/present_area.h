#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/screen.h"

namespace vorella {

// The part of the picture that has to be shown again: the changed area, and, where a slot
// was given a new colour, every row that holds a pixel of it (the full width of those rows).
PixelArea area_to_present(const Screen& screen);

// The same pixels in finer pieces, for a presenter that pays for every pixel it sends: the
// changed area, and in each band of 32 rows every run of 32-pixel-wide tiles that hold a pixel
// of a recoloured slot, from the band's first row that holds one to its last. The pieces may
// overlap; every pixel that area_to_present needs for a change lies in one of them.
inline constexpr int present_tile_size = 32;
struct PresentAreas {
  static constexpr int tiles_across = screen_width / present_tile_size;
  static constexpr int bands = screen_height / present_tile_size;
  std::array<PixelArea, 1 + bands*(tiles_across + 1) / 2> areas{};
  size_t count = 0;
  const PixelArea* begin() const { return areas.data(); }
  const PixelArea* end() const { return areas.data() + count; }
};
PresentAreas areas_to_present(const Screen& screen);

}  // namespace vorella
