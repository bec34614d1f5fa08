#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/code_place.h"

namespace vorella {

inline constexpr int screen_width = 640;
inline constexpr int screen_height = 480;

using ColourIndex = uint8_t;
// red + 256 * green + 65536 * blue, each level 0 to 63.
using PaletteValue = int32_t;

struct PaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const PaletteEntry&) const = default;
};

using Palette = std::array<PaletteEntry, 16>;

extern const Palette default_palette;

// A rectangle of the picture, both corners included; empty when right < left.
struct PixelArea {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = -1;
  int16_t bottom = -1;
  bool empty() const { return right < left || bottom < top; }
  bool operator==(const PixelArea&) const = default;
};

inline constexpr PixelArea whole_picture_area{0, 0, screen_width - 1, screen_height - 1};

// The smallest area that holds both.
PixelArea united(const PixelArea& a, const PixelArea& b);

// The 640 x 480 picture of colour indices, its palette and the text state that the text
// output shares. Plain memory: presenting it is the platform's business, and the screen keeps
// what changed since it was last shown so that only that is shown again.
struct Screen {
  std::array<ColourIndex, screen_width * screen_height> pixels{};
  Palette palette = default_palette;
  int16_t text_colour = 15;
  int16_t cursor_row = 1;
  int16_t cursor_col = 1;
  bool is_open = false;
  PixelArea changed_area{0, 0, screen_width - 1, screen_height - 1};
  uint16_t changed_slots = 0xFFFF;  // a bit for each palette slot given a new colour

  ColourIndex& at(int x, int y) { return pixels[static_cast<size_t>(y * screen_width + x)]; }
  ColourIndex at(int x, int y) const { return pixels[static_cast<size_t>(y * screen_width + x)]; }

  bool has_changes() const { return !changed_area.empty() || changed_slots != 0; }
  void mark_changed(int left, int top, int right, int bottom);
  void mark_all_changed() {
    mark_changed(0, 0, screen_width - 1, screen_height - 1);
    changed_slots = 0xFFFF;
  }
  void mark_shown() {
    changed_area = PixelArea{};
    changed_slots = 0;
  }
};

// Puts the screen into the state that opening the graphics screen gives.
void reset_screen(Screen& screen);

void set_palette_slot(Screen& screen, int16_t slot, PaletteValue value, CodePlace where = {});
void clear_screen(Screen& screen);
int16_t read_pixel(const Screen& screen, int16_t x, int16_t y);
void draw_styled_line(Screen& screen, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                      int16_t colour, uint16_t style);
void draw_arc(Screen& screen, int16_t cx, int16_t cy, float radius, float start, float end,
              int16_t colour, CodePlace where = {});

// The pixels that draw_arc with these arguments sets, as offsets from its centre, in the order
// it sets them; the same refusals as draw_arc.
struct PixelOffset {
  int dx;
  int dy;
  bool operator==(const PixelOffset&) const = default;
};
void arc_offsets(float radius, float start, float end, std::vector<PixelOffset>& offsets,
                 CodePlace where = {});

// Fast forms for the show's hot paths. Each does what a sequence of the operations above does,
// pixel for pixel, on the part of the picture it names, which must lie wholly on the screen.

// Whether every pixel of the rectangle (both corners included) is colour 0.
bool area_is_background(const Screen& screen, int left, int top, int right, int bottom);

// Every pixel ANDed with its column's byte of a row mask (0xFF keeps, 0 clears), the even rows
// with one mask and the odd rows with the other.
using RowMask = std::array<uint8_t, screen_width>;
void keep_masked_rows(Screen& screen, const RowMask& even_rows, const RowMask& odd_rows);

// A fixed set of pixels around a point: offsets dy * screen_width + dx, and the rectangle of
// (dx, dy) that holds them all.
struct PixelPattern {
  std::span<const int32_t> offsets;
  PixelArea box;
  bool fits_at(int x, int y) const {
    return x + box.left >= 0 && x + box.right < screen_width && y + box.top >= 0 &&
           y + box.bottom < screen_height;
  }
};
// Sets the pattern's pixels around (x, y), where it fits, to the colour.
void draw_pixel_pattern(Screen& screen, int x, int y, const PixelPattern& pattern,
                        ColourIndex colour);

// A caller-owned block buffer: header words width and height, then the pixels in planes.
using BlockImage = std::span<uint16_t>;

enum class PutAction : int16_t { copy = 3, exclusive_or = 4 };

size_t block_image_bytes(int width, int height);
void save_block(const Screen& screen, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                BlockImage buffer, CodePlace where = {});
void put_block(Screen& screen, int16_t x, int16_t y, std::span<const uint16_t> buffer,
               PutAction action, CodePlace where = {});

}  // namespace vorella
