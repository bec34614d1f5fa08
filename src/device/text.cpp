/*
 * Prints text into the screen's pixels at a cursor with 1-based row and column, handling control
 * codes as it goes. print_text() sends each byte through print_character(), which moves the
 * cursor, clears, beeps or draws a glyph; each change of pixels is reported with mark_changed().
 * The column may stand at 81 after a full row: the wrap waits for the next printable character, so
 * a line end right after 80 characters moves down one row, not two.
 */
#include "device/text.h"

#include <cstring>
#include <string>

#include "base/run_error.h"
#include "device/tone.h"
#include "machine/font_8x16.h"

namespace vorella {

namespace {

constexpr int cell_width = 8;
constexpr int cell_height = 16;

void scroll_up(Screen& screen) {
  constexpr size_t row_pixels = static_cast<size_t>(screen_width) * cell_height;
  // Rows 2 to 29 move up by one. Source and target overlap, hence memmove; row 30 lies beyond the
  // moved block.
  std::memmove(screen.pixels.data(), screen.pixels.data() + row_pixels,
               row_pixels * (scrolling_rows - 1));
  std::memset(screen.pixels.data() + row_pixels * (scrolling_rows - 1), 0, row_pixels);
  screen.mark_changed(0, 0, screen_width - 1, cell_height * scrolling_rows - 1);
}

void line_end(Screen& screen) {
  // From row 29 or 30 the text scrolls and the cursor lands on row 29, so a line end also leads
  // out of the fixed bottom row.
  if (screen.cursor_row >= scrolling_rows) {
    scroll_up(screen);
    screen.cursor_row = scrolling_rows;
  } else {
    ++screen.cursor_row;
  }
  screen.cursor_col = 1;
}

void draw_glyph(Screen& screen, uint8_t code) {
  const Glyph& glyph = font_8x16[code];
  const int left = (screen.cursor_col - 1) * cell_width;
  const int top = (screen.cursor_row - 1) * cell_height;
  const auto colour = static_cast<ColourIndex>(screen.text_colour & 0x0F);
  for (int row = 0; row < cell_height; ++row) {
    ColourIndex* line = &screen.at(left, top + row);
    // The highest bit is the leftmost pixel. Clear bits are painted 0, so a glyph erases what was
    // in its cell.
    for (int bit = 0; bit < cell_width; ++bit)
      line[bit] = ((glyph[static_cast<size_t>(row)] << bit) & 0x80) != 0 ? colour : 0;
  }
  screen.mark_changed(left, top, left + cell_width - 1, top + cell_height - 1);
}

void print_printable(Screen& screen, uint8_t code) {
  if (screen.cursor_col > text_columns) line_end(screen);
  draw_glyph(screen, code);
  ++screen.cursor_col;
}

void print_character(Device& device, uint8_t code) {
  Screen& screen = device.screen;
  switch (code) {
    case 7:
      system_beep(device);
      return;
    case 9:
      // Writes at least one space, then stops at column 9, 17 and so on up to 81; the spaces erase
      // what they cross.
      do {
        print_printable(screen, ' ');
      } while ((screen.cursor_col - 1) % 8 != 0);
      return;
    case 10:
    case 13:
      line_end(screen);
      return;
    case 11:
      screen.cursor_row = 1;
      screen.cursor_col = 1;
      return;
    case 12:
      std::memset(screen.pixels.data(), 0,
                  static_cast<size_t>(screen_width) * cell_height * scrolling_rows);
      screen.cursor_row = 1;
      screen.cursor_col = 1;
      screen.mark_changed(0, 0, screen_width - 1, cell_height * scrolling_rows - 1);
      return;
    case 28:
      // Right: from column 80 or 81 on to the next row's start, but on rows 29 and 30 the cursor
      // stays at column 80.
      if (screen.cursor_col < text_columns) {
        ++screen.cursor_col;
      } else if (screen.cursor_row < scrolling_rows) {
        ++screen.cursor_row;
        screen.cursor_col = 1;
      } else {
        screen.cursor_col = text_columns;
      }
      return;
    case 29:
      if (screen.cursor_col > 1) {
        // A pending wrap at column 81 counts as one step past the end, so left goes to 80.
        screen.cursor_col =
            static_cast<int16_t>(std::min<int>(screen.cursor_col, text_columns + 1) - 1);
      } else if (screen.cursor_row > 1 && screen.cursor_row < text_rows) {
        --screen.cursor_row;
        screen.cursor_col = text_columns;
      }
      return;
    case 30:
      if (screen.cursor_row > 1 && screen.cursor_row < text_rows) --screen.cursor_row;
      return;
    case 31:
      if (screen.cursor_row < scrolling_rows) ++screen.cursor_row;
      return;
    default:
      print_printable(screen, code);
  }
}

}  // namespace

void set_text_position(Device& device, int16_t row, int16_t col, CodePlace where) {
  if (row < 1 || row > text_rows || col < 1 || col > text_columns)
    raise_run_error(RunError::illegal_function_call, {}, where);
  device.screen.cursor_row = row;
  device.screen.cursor_col = col;
}

void set_text_colour(Device& device, int16_t colour, CodePlace where) {
  if (colour < 0 || colour > 15) raise_run_error(RunError::illegal_function_call, {}, where);
  device.screen.text_colour = colour;
}

void print_text(Device& device, std::string_view text, bool with_line_end) {
  Screen& screen = device.screen;
  const auto length = static_cast<int64_t>(text.size());
  // Text that does not fit in the rest of the row starts on a new one, unless the cursor is
  // already at column 1. At column 72 nine cells are free, so ten characters move down; at column
  // 71 they fit. Control codes count towards the length.
  if (length > 81 - screen.cursor_col && screen.cursor_col > 1) line_end(screen);
  for (char c : text) print_character(device, static_cast<uint8_t>(c));
  if (with_line_end) line_end(screen);
}

// Right-aligns in three cells: 7 gives two spaces and the digit, -12 fits exactly. Anything longer
// is printed whole after a percent sign, so 1234 becomes %1234.
void print_number_field(Device& device, int16_t value) {
  std::string digits = std::to_string(value);
  if (digits.size() <= 3)
    digits.insert(0, 3 - digits.size(), ' ');
  else
    digits.insert(0, 1, '%');
  for (char c : digits) print_printable(device.screen, static_cast<uint8_t>(c));
}

}  // namespace vorella
