/*
 * Beeps, clears the screen, sets the page colours, lets show_read_me_pages show the file and waits
 * for a last key before the show's background returns.
 */
#include "screens/read_me_viewer.h"

#include <array>
#include <string>

#include "device/keyboard.h"
#include "device/text.h"
#include "device/tone.h"
#include "files/file.h"
#include "screens/read_me_pages.h"
#include "state/background_value.h"

namespace vorella {

namespace {

// Blue is the multiple of 65536 and green that of 256: blue 29 here, green 39 with blue 55 below.
constexpr PaletteValue page_colour = 29 * 65536;
constexpr PaletteValue text_colour_value = 39 * 256 + 55 * 65536;

}  // namespace

void show_read_me(Device& device, const ShowState& state) {
  std::array<std::string, 101> line_table;
  sound_tone(device, 700, 0.4f);
  clear_screen(device.screen);
  set_palette_slot(device.screen, 1, text_colour_value);
  set_palette_slot(device.screen, 0, page_colour);
  set_text_colour(device, 1);
  {
    // The block ends the reader and the file handle before the last key wait.
    const auto file = device.files.open_input(read_me_file_name, {RunError::file_not_found});
    ReadMeReader<InputFile> reader(*file);
    show_read_me_pages(device, reader, line_table);
  }
  set_text_position(device, 30, 25);
  print_text(device, "Press any key to resume program", false);
  wait_for_key(device);
  set_palette_slot(device.screen, 0, palette_value_of(state.background_value));
  clear_screen(device.screen);
}

}  // namespace vorella
