/*
 * Opens the graphics screen, shows three lines of text for two seconds and leaves the screen open
 * but cleared.
 */
#include "screens/title_screen.h"

#include "device/clock.h"
#include "device/graphics_screen.h"
#include "device/text.h"

namespace vorella {

constexpr float display_seconds = 2.0f;

static_assert(notice_text.size() == 33, "the notice line fills 33 cells");

void show_title(Device& device) {
  open_graphics_screen(device);
  set_palette_slot(device.screen, 0, 24 * 65536);
  set_text_colour(device, 14);
  set_text_position(device, 7, 35);
  print_text(device, title_text, true);
  // From column 24 the 33 cells of the notice run to column 56.
  set_text_position(device, 14, 24);
  set_text_colour(device, 3);
  print_text(device, notice_text, true);
  set_text_position(device, 27, 10);
  print_text(device, key_line_text, true);
  wait_seconds(device, display_seconds);
  clear_screen(device.screen);
}

}  // namespace vorella
