/*
 * Checks the 16-colour screen by drawing into it and reading back pixels, palette and cursor. Most
 * tests use a fixture that resets a fresh screen; the last opens its own and compares every arc
 * pixel with the offsets computed without drawing. Refused calls go through error_of, which hands
 * back the error raised, or nullopt if there was none. Expected pixels are written out for small
 * arcs, while larger shapes are held against a second way of drawing them.
 */
#include "machine/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "support/screen_checks.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::drawn_pixels;
using testing::error_of;
using testing::open_screen;
using testing::Pixel;

// Angles are in radians and grow anticlockwise from the right-hand point, while screen rows grow
// downwards.
struct Quarter {
  float start;
  float end;
  int16_t centre_x;  // where the whole quarter of radius 400 lies on the screen
  int16_t centre_y;
};

// Each centre lies away from the side its quarter bulges to. The first, around (110, 440), reaches
// right to column 510 and up to row 40, so radius 400 is not clipped.
constexpr Quarter outline_quarters[] = {
    {0.0f, 1.5707f, 110, 440},
    {1.5707f, 3.1416f, 530, 440},
    {3.1416f, 4.7123f, 530, 40},
    {4.7123f, 6.283f, 110, 40},
};

struct ScreenTest : ::testing::Test {
  std::unique_ptr<Screen> owned = std::make_unique<Screen>();
  Screen& screen = *owned;
  ScreenTest() { reset_screen(screen); }
};

// The union is the smallest rectangle around both: the lesser left and top, the greater right and
// bottom, in either order of arguments. An empty area must not stretch it.
TEST(PixelAreaUnion, HoldsBothAndIgnoresAnEmptyOne) {
  const PixelArea none{};
  const PixelArea a{10, 20, 30, 40};
  const PixelArea b{5, 35, 12, 100};
  EXPECT_EQ(united(a, none), a);
  EXPECT_EQ(united(none, b), b);
  EXPECT_TRUE(united(none, none).empty());
  EXPECT_EQ(united(a, b), (PixelArea{5, 20, 30, 100}));
  EXPECT_EQ(united(b, a), (PixelArea{5, 20, 30, 100}));
}

// A value packs red + green * 256 + blue * 65536, each level from 0 to 63, so 256 is green 1. The
// value -1 leaves the slot as it was.
TEST_F(ScreenTest, PaletteValueRules) {
  set_palette_slot(screen, 0, 256);
  EXPECT_EQ(screen.palette[0], (PaletteEntry{0, 1, 0}));
  set_palette_slot(screen, 3, 5 + 12 * 256 + 40 * 65536);
  EXPECT_EQ(screen.palette[3], (PaletteEntry{5, 12, 40}));
  const Palette before = screen.palette;
  set_palette_slot(screen, 0, -1);
  EXPECT_EQ(screen.palette, before);
  // Level 64 is one too many in red (64), green (16384) and blue (0x400000). A refused call must
  // leave the whole palette unchanged.
  for (PaletteValue refused : {64, 16384, 128, 0x400000, -2})
    EXPECT_EQ(error_of([&] { set_palette_slot(screen, 0, refused); }),
              RunError::illegal_function_call)
        << refused;
  EXPECT_EQ(error_of([&] { set_palette_slot(screen, 16, 0); }), RunError::illegal_function_call);
  EXPECT_EQ(error_of([&] { set_palette_slot(screen, -1, 0); }), RunError::illegal_function_call);
  EXPECT_EQ(screen.palette, before);
}

TEST_F(ScreenTest, OpenStateAndClear) {
  EXPECT_EQ(screen.palette, default_palette);
  EXPECT_EQ(default_palette[14], (PaletteEntry{63, 63, 21}));
  EXPECT_EQ(screen.text_colour, 15);
  screen.at(10, 10) = 4;
  screen.cursor_row = 9;
  set_palette_slot(screen, 2, 0);
  clear_screen(screen);
  EXPECT_TRUE(drawn_pixels(screen).empty());
  EXPECT_EQ(screen.cursor_row, 1);
  EXPECT_EQ(screen.palette[2], (PaletteEntry{0, 0, 0}));  // the palette survives a clear
}

TEST_F(ScreenTest, ReadPixelOffScreenIsMinusOne) {
  screen.at(639, 479) = 9;
  EXPECT_EQ(read_pixel(screen, -1, 0), -1);
  EXPECT_EQ(read_pixel(screen, 640, 10), -1);
  EXPECT_EQ(read_pixel(screen, 5, 480), -1);
  EXPECT_EQ(read_pixel(screen, 639, 479), 9);
}

// The 16-bit style is read from its top bit and repeats every 16 pixels; a clear bit leaves the
// pixel below alone. 0x5555 starts with a 0, so odd rows are drawn and even rows keep colour 5.
TEST_F(ScreenTest, StyledVerticalLines) {
  for (int y = 0; y < 480; ++y) screen.at(7, y) = 5;
  draw_styled_line(screen, 7, 0, 7, 479, 0, 0x5555);
  for (int y = 0; y < 480; ++y) ASSERT_EQ(screen.at(7, y), y % 2 == 1 ? 0 : 5) << y;
  for (int y = 0; y < 480; ++y) screen.at(8, y) = 5;
  draw_styled_line(screen, 8, 0, 8, 479, 0, 0xAAAA);
  for (int y = 0; y < 480; ++y) ASSERT_EQ(screen.at(8, y), y % 2 == 0 ? 0 : 5) << y;
  // Drawing runs from the first end: a bottom-up line starts its style at row 479.
  draw_styled_line(screen, 9, 479, 9, 0, 3, 0x8000);
  // 0x8000 sets one pixel in 16, counted from row 479: 463 is 16 steps on and 15 is 464 steps on,
  // but row 0 is 479 steps on and falls on a clear bit.
  EXPECT_EQ(screen.at(9, 479), 3);
  EXPECT_EQ(screen.at(9, 463), 3);
  EXPECT_EQ(screen.at(9, 0), 0);
  EXPECT_EQ(screen.at(9, 15), 3);
}

// Clears the screen, draws one arc and returns its pixels relative to the centre, so a negative
// second number means above it.
std::set<Pixel> quarter(Screen& screen, float radius, float start, float end) {
  clear_screen(screen);
  draw_arc(screen, 100, 100, radius, start, end, 7);
  std::set<Pixel> relative;
  for (auto [x, y] : drawn_pixels(screen)) relative.insert({x - 100, y - 100});
  return relative;
}

// Radius 0 still sets the centre pixel. An arc may run one pixel past its end: at radius 2 the
// first quarter includes (-1, -2), which the second quarter sets too.
TEST_F(ScreenTest, ArcEdgeCases) {
  EXPECT_EQ(quarter(screen, 0, 1.0f, 2.0f), (std::set<Pixel>{{0, 0}}));
  EXPECT_EQ(quarter(screen, 1, 0.0f, 1.5707f), (std::set<Pixel>{{1, 0}, {0, -1}}));
  EXPECT_EQ(quarter(screen, 2, 0.0f, 1.5707f),
            (std::set<Pixel>{{2, 0}, {2, -1}, {1, -2}, {0, -2}, {-1, -2}}));
  EXPECT_EQ(quarter(screen, 2, 1.5707f, 3.1416f),
            (std::set<Pixel>{{1, -2}, {0, -2}, {-1, -2}, {-2, -1}, {-2, 0}, {-2, 1}}));
  EXPECT_EQ(
      quarter(screen, 5, 0.0f, 1.5707f),
      (std::set<Pixel>{{5, 0}, {5, -1}, {5, -2}, {4, -3}, {3, -4}, {2, -5}, {1, -5}, {0, -5}}));
}

TEST_F(ScreenTest, StarQuartersMakeWholeCircle) {
  // The four quarters of the outline together are the whole circle, for every radius.
  for (int r = 1; r <= 140; ++r) {
    clear_screen(screen);
    draw_arc(screen, 320, 240, static_cast<float>(r), 0.0f, 6.2831855f, 1);
    const auto whole = drawn_pixels(screen);
    clear_screen(screen);
    // The ends are rounded, and 6.283 falls just short of the full turn, yet the four arcs may
    // leave no gap and add no pixel.
    const float angles[] = {0.0f, 1.5707f, 3.1416f, 4.7123f, 6.283f};
    for (int i = 0; i < 4; ++i)
      draw_arc(screen, 320, 240, static_cast<float>(r), angles[i], angles[i + 1], 1);
    ASSERT_EQ(drawn_pixels(screen), whole) << r;
  }
}

// A start angle greater than the end angle makes the arc pass through angle 0 instead of being
// refused or swapped.
TEST_F(ScreenTest, ArcWrapsAndClips) {
  // From the bottom round past the right-hand point to the top: E < S.
  const auto wrapped = quarter(screen, 5, 4.7123f, 1.5707f);
  EXPECT_TRUE(wrapped.count({5, 0}) && wrapped.count({0, 5}) && wrapped.count({0, -5}));
  EXPECT_FALSE(wrapped.count({-5, 0}));
  clear_screen(screen);
  draw_arc(screen, 0, 0, 10.0f, 0.0f, 6.2831855f, 2);  // mostly off the screen, no error
  for (auto [x, y] : drawn_pixels(screen)) EXPECT_TRUE(x >= 0 && y >= 0);
  EXPECT_FALSE(drawn_pixels(screen).empty());
}

// A negative radius, an angle beyond a full turn (6.3 against about 6.2832) and colour -2 are
// illegal calls; a radius of 40000 is reported as overflow instead.
TEST_F(ScreenTest, ArcRefusals) {
  EXPECT_EQ(error_of([&] { draw_arc(screen, 1, 1, -1.0f, 0, 1, 1); }),
            RunError::illegal_function_call);
  EXPECT_EQ(error_of([&] { draw_arc(screen, 1, 1, 1.0f, 0, 6.3f, 1); }),
            RunError::illegal_function_call);
  EXPECT_EQ(error_of([&] { draw_arc(screen, 1, 1, 1.0f, 0, 1, -2); }),
            RunError::illegal_function_call);
  EXPECT_EQ(error_of([&] { draw_arc(screen, 1, 1, 40000.0f, 0, 1, 1); }), RunError::overflow);
}

TEST_F(ScreenTest, BlocksSaveXorAndCopy) {
  // Filling from row 440 also covers rows above the block, so a put that strays upwards shows at
  // row 447.
  for (int y = 440; y < 480; ++y)
    for (int x = 0; x < 640; ++x) screen.at(x, y) = static_cast<ColourIndex>((x * 7 + y) % 16);
  // The image takes 4 header bytes plus 32 rows * 4 planes * 80 bytes, 10244 in all or 5122 words,
  // so this buffer has four to spare.
  std::vector<uint16_t> buffer(5126, 0xFFFF);
  save_block(screen, 639, 479, 0, 448, buffer);  // corners in either order
  EXPECT_EQ(buffer[0], 640);
  EXPECT_EQ(buffer[1], 32);
  EXPECT_EQ(block_image_bytes(640, 32), 10244u);
  const auto saved = screen.pixels;
  // Exclusive-or of the block with its own image leaves 0 everywhere. Copy ignores what is there,
  // so it restores the block even after the stray pixel.
  put_block(screen, 0, 448, buffer, PutAction::exclusive_or);
  for (int y = 448; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(screen.at(x, y), 0);
  EXPECT_EQ(screen.at(5, 447), saved[447 * 640 + 5]);
  screen.at(3, 460) = 9;  // drawn on in between
  put_block(screen, 0, 448, buffer, PutAction::copy);
  EXPECT_EQ(screen.pixels, saved);
}

// After the width and height words, a row is stored plane by plane, padded to whole bytes with the
// leftmost pixel in the top bit. Ten pixels need 2 bytes a plane, so planes 0 to 3 start at bytes
// 4, 6, 8 and 10.
TEST_F(ScreenTest, BlockLayoutAndRefusals) {
  screen.at(0, 0) = 0b1010;  // planes 1 and 3
  screen.at(9, 0) = 0b0001;
  std::vector<uint16_t> buffer(2 + 4 * 2 / 2 * 2, 0);
  save_block(screen, 0, 0, 9, 0, buffer);
  // Reads the words as bytes, low half first, whatever the byte order of the machine.
  auto byte = [&](size_t i) { return (i % 2 == 0) ? buffer[i / 2] & 0xFF : buffer[i / 2] >> 8; };
  EXPECT_EQ(byte(4), 0x00);   // plane 0, pixels 0-7
  EXPECT_EQ(byte(5), 0x40);   // plane 0, pixel 9 in the second byte
  EXPECT_EQ(byte(6), 0x80);   // plane 1, pixel 0
  EXPECT_EQ(byte(10), 0x80);  // plane 3, pixel 0
  // One word fewer than the 5122 this block needs.
  std::vector<uint16_t> short_buffer(5121);
  EXPECT_EQ(error_of([&] { save_block(screen, 0, 448, 639, 479, short_buffer); }),
            RunError::illegal_function_call);
  // A put is refused, not clipped, when it leaves the screen: from column 1 the ten-pixel image
  // fits, but the 640-pixel strip would end at column 640.
  EXPECT_EQ(error_of([&] { put_block(screen, 1, 448, buffer, PutAction::copy); }), std::nullopt);
  std::vector<uint16_t> strip(5126);
  save_block(screen, 0, 448, 639, 479, strip);
  EXPECT_EQ(error_of([&] { put_block(screen, 1, 448, strip, PutAction::copy); }),
            RunError::illegal_function_call);
}

// Two checks make the sets equal: every offset lands on a drawn pixel, and the number of drawn
// pixels equals the number of distinct offsets. The set is needed because an offset may be listed
// twice.
TEST(QuarterArcs, RecordedOffsetsAreThePixelsTheArcSets) {
  auto screen = open_screen();
  std::vector<PixelOffset> offsets;
  for (int r = 0; r <= 400; ++r) {
    for (const Quarter& quarter : outline_quarters) {
      clear_screen(*screen);
      draw_arc(*screen, quarter.centre_x, quarter.centre_y, static_cast<float>(r), quarter.start,
               quarter.end, 7);
      offsets.clear();
      arc_offsets(static_cast<float>(r), quarter.start, quarter.end, offsets);
      std::set<std::pair<int, int>> unique;
      for (const PixelOffset& offset : offsets) {
        const int x = quarter.centre_x + offset.dx;
        const int y = quarter.centre_y + offset.dy;
        // Must come before the pixel is read, as it keeps the index within the screen.
        ASSERT_TRUE(x >= 0 && x < screen_width && y >= 0 && y < screen_height) << r;
        ASSERT_EQ(screen->at(x, y), 7) << "radius " << r << " at " << x << "," << y;
        unique.insert({x, y});
      }
      ASSERT_EQ(static_cast<size_t>(std::count(screen->pixels.begin(), screen->pixels.end(), 7)),
                unique.size())
          << "radius " << r << ", quarter from " << quarter.start;
    }
  }
}

}  // namespace
}  // namespace vorella
