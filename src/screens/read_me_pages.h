#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device/device.h"
#include "device/keyboard.h"
#include "device/text.h"
#include "screens/read_me_reader.h"

namespace vorella {

// The read-me's lines, 29 to a page from column 8, with the page prompt and a key wait after
// each full page. The line table holds the lines of the page being shown.
template <class Source>
void show_read_me_pages(Device& device, ReadMeReader<Source>& reader,
                        std::array<std::string, 101>& line_table) {
  constexpr int16_t lines_per_page = 29;
  constexpr int16_t text_column = 8;
  int16_t line_counter = 0;
  while (!reader.at_end()) {
    ++line_counter;
    std::string& line = line_table[static_cast<size_t>(line_counter)];
    reader.read_line(line);
    set_text_position(device, line_counter, text_column);
    print_text(device, line, false);
    if (line_counter > lines_per_page - 1) {
      set_text_position(device, 30, 2);
      print_text(device, "Press any key", false);
      wait_for_key(device);
      clear_screen(device.screen);
      line_counter = 0;
    }
  }
}

}  // namespace vorella
