/*
 * Draws into a screen of one palette index per pixel and records what changed. Lines, arcs,
 * patterns, block images and masks write the pixels, then widen one changed area clipped to the
 * screen; a palette change sets a bit for its slot instead. Arcs take three steps: the arguments
 * are checked, the angles become positions on a scale, and one eighth of the circle is walked and
 * mirrored. Block images hold a width, a height and four bit planes per row, a layout that saving
 * and putting must share.
 */
#include "machine/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/run_error.h"

namespace vorella {

const Palette default_palette = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

namespace {

bool on_screen(int x, int y) {
  return x >= 0 && x < screen_width && y >= 0 && y < screen_height;
}

// Colour indices are four bit planes: wider values keep their low four bits.
ColourIndex as_index(int16_t colour) {
  return static_cast<ColourIndex>(colour & 0x0F);
}

}  // namespace

PixelArea united(const PixelArea& a, const PixelArea& b) {
  // An empty area is passed over, or its corners would stretch the result.
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

void Screen::mark_changed(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, screen_width - 1);
  bottom = std::min(bottom, screen_height - 1);
  // A shape wholly off one side has crossed edges after the clipping: columns -9 to -2 become 0 to
  // -2, and nothing is recorded.
  if (right < left || bottom < top) return;
  changed_area = united(changed_area, {static_cast<int16_t>(left), static_cast<int16_t>(top),
                                       static_cast<int16_t>(right), static_cast<int16_t>(bottom)});
}

void reset_screen(Screen& screen) {
  screen.pixels.fill(0);
  screen.palette = default_palette;
  screen.text_colour = 15;
  screen.cursor_row = 1;
  screen.cursor_col = 1;
  screen.is_open = true;
  screen.mark_all_changed();
}

void set_palette_slot(Screen& screen, int16_t slot, PaletteValue value, CodePlace where) {
  // Leaves the slot as it is, before the slot number is checked at all.
  if (value == -1) return;
  // Six bits per colour, each in its own byte with red lowest: 0x2A15 is red 21, green 42, blue 0.
  // A bit set anywhere else is refused.
  constexpr PaletteValue valid_bits = 0x003F3F3F;
  if (slot < 0 || slot > 15 || (value & ~valid_bits) != 0)
    raise_run_error(RunError::illegal_function_call,
                    "palette slot " + std::to_string(slot) + " cannot take the value " +
                        std::to_string(value) + ": each of red, green and blue must be 0 to 63",
                    where);
  PaletteEntry entry{static_cast<uint8_t>(value & 0x3F), static_cast<uint8_t>((value >> 8) & 0x3F),
                     static_cast<uint8_t>((value >> 16) & 0x3F)};
  screen.palette[static_cast<size_t>(slot)] = entry;
  screen.changed_slots = static_cast<uint16_t>(screen.changed_slots | (1u << slot));
}

// Unlike reset_screen, this keeps the palette and the text colour.
void clear_screen(Screen& screen) {
  screen.pixels.fill(0);
  screen.cursor_row = 1;
  screen.cursor_col = 1;
  screen.mark_changed(0, 0, screen_width - 1, screen_height - 1);
}

int16_t read_pixel(const Screen& screen, int16_t x, int16_t y) {
  if (!on_screen(x, y)) return -1;
  return screen.at(x, y);
}

void draw_styled_line(Screen& screen, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                      int16_t colour, uint16_t style) {
  // The walk below needs dx to be zero or more. The style therefore counts from the left end,
  // whichever end was given first; a vertical line is not swapped and counts from its first point.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const ColourIndex index = as_index(colour);
  // Bresenham from the first end; pixel k is governed by bit 15 - (k mod 16).
  int x = x1;
  int y = y1;
  const int dx = x2 - x1;
  const int dy = std::abs(y2 - y1);
  const int step_y = y2 >= y1 ? 1 : -1;
  const int steps = std::max(dx, dy);
  // Starting at half the longer side centres the steps: (0, 0) to (4, 2) gives (0, 0), (1, 0), (2,
  // 1), (3, 1), (4, 2).
  int error = (dx >= dy ? dx : dy) / 2;
  for (int k = 0; k <= steps; ++k) {
    // A pixel off the screen still uses up its style bit, so clipping does not shift the dashes.
    // Style 0xFF00 draws eight pixels, then skips eight.
    if (((style >> (15 - (k & 15))) & 1) != 0 && on_screen(x, y)) screen.at(x, y) = index;
    if (dx >= dy) {
      ++x;
      error -= dy;
      if (error < 0) {
        y += step_y;
        error += dx;
      }
    } else {
      y += step_y;
      error -= dx;
      if (error < 0) {
        ++x;
        error += dy;
      }
    }
  }
  screen.mark_changed(x1, std::min(y1, y2), x2, std::max(y1, y2));
}

namespace {

// Where an angle lies on the arc-position scale that runs 0 .. 8q round the circle.
int32_t arc_position(float angle, int32_t r, int32_t q, CodePlace where) {
  if (angle > 6.2831855f) raise_run_error(RunError::illegal_function_call, {}, where);
  const double a = std::fabs(static_cast<double>(angle));
  // The factor is 4 / pi, so n is the number of the eighth that the angle falls in.
  const auto n = static_cast<int32_t>(a * static_cast<double>(1.2732395f));
  // The nearest axis, counted in eighths. The position is that axis plus or minus the pixel
  // distance from it: with r 100 and q 71, angle 1.0 gives n 1, quarter_point 2 and f 0.54, so 142
  // - 54 = 88.
  const int32_t quarter_point = (n + 1) & ~1;
  const double f =
      (quarter_point == 2 || quarter_point == 6) ? std::fabs(std::cos(a)) : std::fabs(std::sin(a));
  const double base = static_cast<double>(quarter_point) * q;
  const double offset = static_cast<double>(r) * f;
  return static_cast<int32_t>(std::nearbyint((n & 1) == 0 ? base + offset : base - offset));
}

// The whole-pixel radius and the positions of the two angles of an arc call.
struct ArcWalk {
  int32_t r;
  // The length of one eighth on the position scale: r times the sine of 45 degrees, rounded.
  int32_t q;
  int32_t s;
  int32_t e;
};

ArcWalk arc_walk_of(float radius, float start, float end, int16_t colour, CodePlace where) {
  // A colour of -1 passes, and as_index turns it into 15.
  if (radius < 0.0f || colour < -1) raise_run_error(RunError::illegal_function_call, {}, where);
  const double rounded = std::nearbyint(static_cast<double>(radius));
  if (rounded > 32767.0) raise_run_error(RunError::overflow, {}, where);
  const auto r = static_cast<int32_t>(rounded);
  const auto q = static_cast<int32_t>(
      std::nearbyint(static_cast<double>(r) * static_cast<double>(0.70710677f)));
  return {r, q, arc_position(start, r, q, where), arc_position(end, r, q, where)};
}

// The midpoint walk of one eighth of the circle; plot(dx, dy) gets every candidate whose
// position lies on the arc, as an offset from the centre.
template <class Plot>
void walk_arc(const ArcWalk& arc, Plot&& plot) {
  const int32_t q = arc.q;
  const int32_t s = arc.s;
  const int32_t e = arc.e;
  // An arc whose start lies after its end runs through position 0: with q 71, s 500 and e 40,
  // positions 500 to 568 and 0 to 40 pass.
  const bool wraps = e < s;
  auto passes = [&](int32_t p) { return wraps ? (p <= e || p >= s) : (p >= s && p <= e); };
  int32_t x = 0;
  int32_t y = arc.r;
  int32_t d = 1 - arc.r;
  for (;;) {
    // The scale starts at the right and runs counter-clockwise, with the top at 2q, the left at 4q
    // and the bottom at 6q. Where eighths meet, the same offset can be plotted twice, so plot must
    // bear repeats.
    if (passes(x)) plot(y, -x);
    if (passes(2 * q - x)) plot(x, -y);
    if (passes(2 * q + x)) plot(-x, -y);
    if (passes(4 * q - x)) plot(-y, -x);
    if (passes(4 * q + x)) plot(-y, x);
    if (passes(6 * q - x)) plot(-x, y);
    if (passes(6 * q + x)) plot(x, y);
    if (passes(8 * q - x)) plot(y, x);
    // Tested after plotting, so that the pixel at the diagonal is included. With r 3 the pairs (x,
    // y) are (0, 3), (1, 3) and (2, 2).
    if (x >= y) break;
    if (d >= 0) {
      d += 2 * x - 2 * y + 5;
      --y;
    } else {
      d += 2 * x + 3;
    }
    ++x;
  }
}

}  // namespace

void draw_arc(Screen& screen, int16_t cx, int16_t cy, float radius, float start, float end,
              int16_t colour, CodePlace where) {
  const ArcWalk arc = arc_walk_of(radius, start, end, colour, where);
  const ColourIndex index = as_index(colour);
  const int32_t r = arc.r;
  // No offset exceeds r, so when the circle's whole box is on the screen the test per pixel can be
  // left out.
  if (cx - r >= 0 && cx + r < screen_width && cy - r >= 0 && cy + r < screen_height) {
    walk_arc(arc, [&](int dx, int dy) { screen.at(cx + dx, cy + dy) = index; });
  } else {
    walk_arc(arc, [&](int dx, int dy) {
      if (on_screen(cx + dx, cy + dy)) screen.at(cx + dx, cy + dy) = index;
    });
  }
  screen.mark_changed(cx - r, cy - r, cx + r, cy + r);
}

// Appends to whatever offsets already holds, and may add an offset twice. The colour 0 is passed
// just to satisfy the shared argument check.
void arc_offsets(float radius, float start, float end, std::vector<PixelOffset>& offsets,
                 CodePlace where) {
  const ArcWalk arc = arc_walk_of(radius, start, end, 0, where);
  walk_arc(arc, [&](int dx, int dy) { offsets.push_back({dx, dy}); });
}

// The bounds are inclusive and not clipped: the caller must give an area on the screen with left
// no greater than right.
bool area_is_background(const Screen& screen, int left, int top, int right, int bottom) {
  const size_t width = static_cast<size_t>(right - left + 1);
  for (int y = top; y <= bottom; ++y) {
    const ColourIndex* row = &screen.pixels[static_cast<size_t>(y * screen_width + left)];
    // Eight pixels at a time; the last word overlaps the one before it when the width is odd.
    size_t x = 0;
    uint64_t any = 0;
    for (; x + 8 <= width; x += 8) {
      uint64_t word;
      std::memcpy(&word, row + x, 8);
      any |= word;
    }
    if (x < width) {
      // For width 11 the words start at 0 and 3. A row narrower than eight has no room for that
      // overlap, as the word would begin left of the area.
      if (width >= 8) {
        uint64_t word;
        std::memcpy(&word, row + width - 8, 8);
        any |= word;
      } else {
        for (; x < width; ++x) any |= row[x];
      }
    }
    if (any != 0) return false;
  }
  return true;
}

// A mask byte of 0xFF keeps its pixel and 0 turns it into colour 0. The steps of eight need a
// screen_width that is a multiple of 8.
void keep_masked_rows(Screen& screen, const RowMask& even_rows, const RowMask& odd_rows) {
  for (int y = 0; y < screen_height; ++y) {
    ColourIndex* row = &screen.pixels[static_cast<size_t>(y * screen_width)];
    const RowMask& mask = (y & 1) == 0 ? even_rows : odd_rows;
    for (size_t x = 0; x < screen_width; x += 8) {
      uint64_t pixels;
      uint64_t keep;
      std::memcpy(&pixels, row + x, 8);
      std::memcpy(&keep, mask.data() + x, 8);
      pixels &= keep;
      std::memcpy(row + x, &pixels, 8);
    }
  }
  screen.mark_changed(0, 0, screen_width - 1, screen_height - 1);
}

// Nothing is clipped here, so the caller must place the pattern wholly on the screen. Offsets are
// distances in the pixel array: one row down and two columns left is screen_width - 2.
void draw_pixel_pattern(Screen& screen, int x, int y, const PixelPattern& pattern,
                        ColourIndex colour) {
  ColourIndex* pixels = screen.pixels.data();
  const int32_t origin = y * screen_width + x;
  for (const int32_t offset : pattern.offsets) pixels[origin + offset] = colour;
  screen.mark_changed(x + pattern.box.left, y + pattern.box.top, x + pattern.box.right,
                      y + pattern.box.bottom);
}

// Four bytes of header, then four planes per row, each padded to whole bytes: 10 by 3 pixels take
// 4 + 3 * 4 * 2 = 28.
size_t block_image_bytes(int width, int height) {
  return 4 + static_cast<size_t>(height) * 4 * static_cast<size_t>((width + 7) / 8);
}

namespace {

// The low byte of a word comes first, whatever the byte order of the machine.
uint8_t block_byte(std::span<const uint16_t> words, size_t byte) {
  const uint16_t word = words[byte / 2];
  return static_cast<uint8_t>((byte & 1) == 0 ? word & 0xFF : word >> 8);
}

void set_block_byte(BlockImage words, size_t byte, uint8_t value) {
  uint16_t& word = words[byte / 2];
  word = (byte & 1) == 0 ? static_cast<uint16_t>((word & 0xFF00) | value)
                         : static_cast<uint16_t>((word & 0x00FF) | (value << 8));
}

}  // namespace

void save_block(const Screen& screen, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                BlockImage buffer, CodePlace where) {
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int width = std::abs(x2 - x1) + 1;
  const int height = std::abs(y2 - y1) + 1;
  if (buffer.size() * 2 < block_image_bytes(width, height))
    raise_run_error(RunError::illegal_function_call, {}, where);
  buffer[0] = static_cast<uint16_t>(width);
  buffer[1] = static_cast<uint16_t>(height);
  const size_t row_bytes = static_cast<size_t>((width + 7) / 8);
  size_t byte = 4;
  for (int row = 0; row < height; ++row) {
    for (int plane = 0; plane < 4; ++plane) {
      for (size_t b = 0; b < row_bytes; ++b) {
        uint8_t bits = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int column = static_cast<int>(b) * 8 + bit;
          if (column >= width) break;
          const int x = left + column;
          const int y = top + row;
          // Pixels off the screen are stored as colour 0.
          const int pixel = on_screen(x, y) ? screen.at(x, y) : 0;
          // The leftmost pixel goes into the top bit. Colour 5 sets its bit in planes 0 and 2.
          if ((pixel >> plane) & 1) bits = static_cast<uint8_t>(bits | (0x80 >> bit));
        }
        set_block_byte(buffer, byte++, bits);
      }
    }
  }
}

void put_block(Screen& screen, int16_t x, int16_t y, std::span<const uint16_t> buffer,
               PutAction action, CodePlace where) {
  if (buffer.size() < 2) raise_run_error(RunError::illegal_function_call, {}, where);
  const int width = buffer[0];
  const int height = buffer[1];
  // Just the lower right corner must be on the screen. A block of width 8 at x -3 ends in column 4
  // and is accepted, and the loop skips its first three columns.
  if (width < 1 || height < 1 || !on_screen(x + width - 1, y + height - 1) ||
      buffer.size() * 2 < block_image_bytes(width, height))
    raise_run_error(RunError::illegal_function_call, {}, where);
  const size_t row_bytes = static_cast<size_t>((width + 7) / 8);
  for (int row = 0; row < height; ++row) {
    const size_t row_start = 4 + static_cast<size_t>(row) * 4 * row_bytes;
    for (int column = 0; column < width; ++column) {
      const size_t b = static_cast<size_t>(column / 8);
      const int bit = 7 - column % 8;
      int stored = 0;
      for (int plane = 0; plane < 4; ++plane)
        stored |= ((block_byte(buffer, row_start + plane * row_bytes + b) >> bit) & 1) << plane;
      const int px = x + column;
      const int py = y + row;
      if (!on_screen(px, py)) continue;
      ColourIndex& pixel = screen.at(px, py);
      // Putting the same image twice with exclusive_or restores the pixels that were there.
      pixel =
          static_cast<ColourIndex>(action == PutAction::exclusive_or ? (pixel ^ stored) : stored);
    }
  }
  screen.mark_changed(x, y, x + width - 1, y + height - 1);
}

}  // namespace vorella
