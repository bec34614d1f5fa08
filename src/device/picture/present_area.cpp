/*
 * Finds which pixels must be shown again. Changed pixels come as a ready area, but a recoloured
 * slot needs a scan of the whole picture, which notes per band the tiles and rows that hold it.
 * One function joins the bands into a single full-width block of rows, the other cuts each band
 * into runs of neighbouring tiles. Both only read the change marks, so they must run before the
 * screen is marked shown.
 */
#include "device/picture/present_area.h"

#include <bit>

namespace vorella {

namespace {

static_assert(screen_width % present_tile_size == 0 && screen_height % present_tile_size == 0);
static_assert(PresentAreas::tiles_across <= 32, "a band's tiles are the bits of one word");

// Where the recoloured slots' pixels lie: per band, the tiles that hold one (a bit each) and
// the band's first and last row that does.
struct RecolouredBand {
  uint32_t tiles = 0;
  int16_t top = 0;
  int16_t bottom = -1;
};
using RecolouredBands = std::array<RecolouredBand, PresentAreas::bands>;

RecolouredBands recoloured_bands(const Screen& screen) {
  std::array<uint8_t, 16> recoloured{};
  for (size_t slot = 0; slot < 16; ++slot)
    recoloured[slot] = static_cast<uint8_t>((screen.changed_slots >> slot) & 1);
  RecolouredBands bands{};
  for (int y = 0; y < screen_height; ++y) {
    const ColourIndex* row = screen.pixels.data() + static_cast<ptrdiff_t>(y) * screen_width;
    uint32_t tiles = 0;
    for (int tile = 0; tile < PresentAreas::tiles_across; ++tile) {
      uint8_t held = 0;  // no early exit: the plain loop is quicker over a whole tile
      // The pixel is used as an index unmasked, so it must be below 16.
      for (int x = 0; x < present_tile_size; ++x) held |= recoloured[row[x]];
      tiles |= static_cast<uint32_t>(held) << tile;
      row += present_tile_size;
    }
    if (tiles == 0) continue;
    RecolouredBand& band = bands[static_cast<size_t>(y / present_tile_size)];
    if (band.tiles == 0) band.top = static_cast<int16_t>(y);
    band.tiles |= tiles;
    band.bottom = static_cast<int16_t>(y);
  }
  return bands;
}

}  // namespace

PixelArea area_to_present(const Screen& screen) {
  if (screen.changed_slots == 0) return screen.changed_area;
  const RecolouredBands bands = recoloured_bands(screen);
  PixelArea rows;
  for (const RecolouredBand& band : bands) {
    if (band.tiles == 0) continue;
    // Bands come from top to bottom, so the first one held fixes the top and later ones only move
    // the bottom.
    if (rows.empty()) rows = {0, band.top, screen_width - 1, band.bottom};
    rows.bottom = band.bottom;
  }
  return united(screen.changed_area, rows);
}

PresentAreas areas_to_present(const Screen& screen) {
  PresentAreas result;
  if (!screen.changed_area.empty()) result.areas[result.count++] = screen.changed_area;
  if (screen.changed_slots == 0) return result;
  for (const RecolouredBand& band : recoloured_bands(screen)) {
    uint32_t tiles = band.tiles;
    while (tiles != 0) {
      const int first = std::countr_zero(tiles);
      const int run = std::countr_one(tiles >> first);
      // Shifting a 32-bit word by 32 is undefined, hence the zero. Tiles 0b1011 give first 0, run
      // 2 (x 0 to 63), then first 3, run 1 (x 96 to 127).
      tiles &= run + first >= 32 ? 0 : ~0u << (first + run);
      result.areas[result.count++] = {static_cast<int16_t>(first * present_tile_size), band.top,
                                      static_cast<int16_t>((first + run) * present_tile_size - 1),
                                      band.bottom};
    }
  }
  return result;
}

}  // namespace vorella
