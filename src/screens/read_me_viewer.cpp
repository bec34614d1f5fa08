#include "screens/read_me_viewer.h"

#include <array>
#include <string>

#include "device/file.h"
#include "device/text.h"
#include "screens/read_me_reader.h"
#include "show/twinkle.h"

namespace vorella {

namespace {

constexpr int16_t lines_per_page = 29;
constexpr int16_t text_column = 8;
constexpr PaletteValue page_colour = 29 * 65536;
constexpr PaletteValue text_colour_value = 39 * 256 + 55 * 65536;

}  // namespace

void show_read_me(Device& device, const ShowState& state) {
  std::array<std::string, 101> line_table;
  int16_t line_counter = 0;
  sound_tone(device, 700, 0.4f);
  clear_screen(device.screen);
  set_palette_slot(device.screen, 1, text_colour_value);
  set_palette_slot(device.screen, 0, page_colour);
  set_text_colour(device, 1);
  {
    InputFile file(read_me_file_name, {RunError::file_not_found});
    ReadMeReader<InputFile> reader(file);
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
  set_text_position(device, 30, 25);
  print_text(device, "Press any key to resume program", false);
  wait_for_key(device);
  set_palette_slot(device.screen, 0, palette_value_of(state.background_value));
  clear_screen(device.screen);
}

}  // namespace vorella
