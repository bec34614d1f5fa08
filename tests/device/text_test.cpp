/*
 * Prints text, control codes and number fields on a virtual device, then reads back the cursor and
 * the pixels. Tests paint rows and place the cursor first, so that a wrap, a scroll or a stray
 * write shows. Rows and columns count from 1 and a cell is 8 by 16 pixels, which gives the pixel
 * positions expected.
 */
#include "device/text.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/font_8x16.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::VirtualDevice;

struct TextTest : ::testing::Test {
  VirtualDevice device;
  TextTest() { device.open(); }
  Screen& screen() { return device->screen; }
  std::pair<int, int> cursor() { return {screen().cursor_row, screen().cursor_col}; }
  // True when the cell shows the glyph of code in the colour, on colour 0.
  bool cell_shows(int row, int col, uint8_t code, ColourIndex colour) {
    const Glyph& glyph = font_8x16[code];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        // The leftmost pixel is the byte's highest bit: shifting by x brings that column's bit to
        // 0x80, so x = 3 tests bit 4.
        const bool on = ((glyph[static_cast<size_t>(y)] << x) & 0x80) != 0;
        // Unset bits must show colour 0, so a drawing left under the glyph fails too. Cell (4, 10)
        // starts at x 72, y 48.
        if (screen().at((col - 1) * 8 + x, (row - 1) * 16 + y) != (on ? colour : 0)) return false;
      }
    return true;
  }
  void mark_row(int row, ColourIndex colour) {
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = 0; x < 640; ++x) screen().at(x, y) = colour;
  }
};

struct PrintCase {
  int row, col;
  size_t length;
  bool line_end;
  // Column 81 means that column 80 is filled and the move to the next row is still to come.
  int end_row, end_col;
  int first_row, first_col;  // where the first character went
};

TEST_F(TextTest, FitTestWrapAndScroll) {
  // Text fits when column + length - 1 is at most 80: 8 + 73 - 1 = 80 stays on row 5, 8 + 74 - 1 =
  // 81 moves on. The 100 characters at row 29 scroll once for that move and once after 80 of them,
  // which lifts the first to row 28.
  const PrintCase cases[] = {
      {5, 8, 73, false, 5, 81, 5, 8},       // fits exactly to column 80
      {5, 8, 74, false, 6, 75, 6, 1},       // does not fit: starts on the next row
      {30, 25, 31, false, 30, 56, 30, 25},  // the end prompt
      {29, 8, 100, false, 29, 21, 28, 1},   // scrolls twice, ends in column 20 of row 29
      {5, 1, 0, false, 5, 1, 5, 1},         // empty text changes nothing
      {5, 1, 0, true, 6, 1, 5, 1},          // empty text with line end
      {30, 5, 0, true, 29, 1, 30, 5},       // line end on row 30 scrolls
      {1, 1, 81, false, 2, 2, 1, 1},        // column 1 never fails the fit test
  };
  for (const PrintCase& c : cases) {
    clear_screen(screen());
    // Painted after the clear, so that the check below sees whether a scroll reached row 30.
    mark_row(30, 6);
    set_text_position(*device, static_cast<int16_t>(c.row), static_cast<int16_t>(c.col));
    print_text(*device, std::string(c.length, 'A'), c.line_end);
    EXPECT_EQ(cursor(), std::make_pair(c.end_row, c.end_col))
        << c.row << "," << c.col << " " << c.length;
    if (c.length > 0) {
      EXPECT_TRUE(cell_shows(c.first_row, c.first_col, 'A', 15)) << c.length;
    }
    if (c.row != 30) {
      EXPECT_EQ(screen().at(0, 479), 6) << "row 30 untouched";
    }
  }
}

TEST_F(TextTest, ScrollMovesRowsOneToTwentyNine) {
  mark_row(2, 4);
  mark_row(30, 6);
  set_text_position(*device, 29, 1);
  print_text(*device, "", true);
  EXPECT_EQ(screen().at(0, 0), 4);    // row 2 moved to row 1
  EXPECT_EQ(screen().at(0, 16), 0);   // and left row 2
  EXPECT_EQ(screen().at(0, 448), 0);  // row 29 blank
  EXPECT_EQ(screen().at(100, 470), 6);
}

TEST_F(TextTest, ControlCharacters) {
  struct Case {
    int row, col;
    std::string text;
    int end_row, end_col;
  };
  // Tab goes to columns 9, 17 and so on; from column 81 the pending wrap comes first, hence row 4,
  // column 9. Codes 1c and 1d step right and left across row ends, but stay put at (29, 80), at
  // (1, 1) and at the ends of row 30.
  const Case cases[] = {
      {3, 8, "\t", 3, 9},       {3, 9, "\t", 3, 17},    {3, 81, "\t", 4, 9},
      {3, 5, "\v", 1, 1},       {3, 80, "\x1c", 4, 1},  {29, 80, "\x1c", 29, 80},
      {30, 80, "\x1c", 30, 80}, {3, 1, "\x1d", 2, 80},  {1, 1, "\x1d", 1, 1},
      {30, 1, "\x1d", 30, 1},   {1, 4, "\x1e", 1, 4},   {30, 4, "\x1e", 30, 4},
      {29, 4, "\x1f", 29, 4},   {30, 4, "\x1f", 30, 4}, {5, 4, "\x1f", 6, 4},
      {5, 4, "\n", 6, 1},       {5, 4, "\r", 6, 1},     {5, 4, "\x08", 5, 5},
      {5, 4, "\a", 5, 4},
  };
  for (const Case& c : cases) {
    // Set directly, because set_text_position refuses column 81, where one tab case starts.
    screen().cursor_row = static_cast<int16_t>(c.row);
    screen().cursor_col = static_cast<int16_t>(c.col);
    print_text(*device, c.text, false);
    EXPECT_EQ(cursor(), std::make_pair(c.end_row, c.end_col))
        << c.row << "," << c.col << " code " << static_cast<int>(c.text[0]);
  }
  EXPECT_TRUE(cell_shows(5, 4, 8, 15));         // code 8 is drawn as its glyph
  ASSERT_EQ(device.platform.tones.size(), 1u);  // code 7 beeps
  EXPECT_EQ(device.platform.tones[0].frequency_hz, 800.0);
}

TEST_F(TextTest, FormFeedClearsTheScrollingRows) {
  mark_row(10, 3);
  mark_row(30, 6);
  print_text(*device, "\f", false);
  EXPECT_EQ(screen().at(0, 150), 0);
  EXPECT_EQ(screen().at(0, 470), 6);
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(TextTest, GlyphsStandInBoxesOverADrawing) {
  mark_row(4, 9);
  set_text_colour(*device, 1);
  set_text_position(*device, 4, 10);
  print_text(*device, "Hi", false);
  EXPECT_TRUE(cell_shows(4, 10, 'H', 1));
  EXPECT_TRUE(cell_shows(4, 11, 'i', 1));
  EXPECT_EQ(screen().at(8 * 11, 48), 9);  // the cell after is untouched
}

TEST_F(TextTest, NumberFields) {
  // Values stand right-aligned in three characters, sign included; a longer one is printed whole
  // after a %, so -100 gives %-100.
  const std::pair<int16_t, std::string> cases[] = {
      {0, "  0"},   {5, "  5"},      {63, " 63"},     {-5, " -5"},         {-12, "-12"},
      {100, "100"}, {1000, "%1000"}, {-100, "%-100"}, {-32768, "%-32768"},
  };
  for (const auto& [value, text] : cases) {
    clear_screen(screen());
    set_text_position(*device, 30, 4);
    print_number_field(*device, value);
    EXPECT_EQ(screen().cursor_col, 4 + static_cast<int>(text.size())) << value;
    for (size_t i = 0; i < text.size(); ++i)
      EXPECT_TRUE(cell_shows(30, 4 + static_cast<int>(i), static_cast<uint8_t>(text[i]), 15))
          << value;
  }
  // No fit test: a field at column 79 starts there and wraps.
  set_text_position(*device, 5, 79);
  // With a fit test the field would start on row 6 and end at column 4; here just the 3 goes to
  // row 6.
  print_number_field(*device, 123);
  EXPECT_EQ(cursor(), std::make_pair(6, 2));
}

TEST_F(TextTest, PositionAndColourRefusals) {
  using testing::error_of;
  // Each pair is one step outside rows 1 to 30 or columns 1 to 80.
  for (auto [row, col] : {std::pair{0, 1}, {31, 1}, {1, 0}, {1, 81}})
    EXPECT_EQ(error_of([&] {
                set_text_position(*device, static_cast<int16_t>(row), static_cast<int16_t>(col));
              }),
              RunError::illegal_function_call);
  EXPECT_EQ(error_of([&] { set_text_colour(*device, 16); }), RunError::illegal_function_call);
  EXPECT_EQ(error_of([&] { set_text_colour(*device, -1); }), RunError::illegal_function_call);
}

}  // namespace
}  // namespace vorella
