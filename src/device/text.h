#pragma once

#include <cstdint>
#include <string_view>

#include "base/code_place.h"
#include "device/device.h"

namespace vorella {

// Text in the 80 x 30 grid of 8 x 16 cells; rows 1 to 29 scroll, row 30 never does.
inline constexpr int text_columns = 80;
inline constexpr int text_rows = 30;
inline constexpr int scrolling_rows = 29;

void set_text_position(Device& device, int16_t row, int16_t col, CodePlace where = {});
void set_text_colour(Device& device, int16_t colour, CodePlace where = {});
void print_text(Device& device, std::string_view text, bool line_end);
void print_number_field(Device& device, int16_t value);

}  // namespace vorella
