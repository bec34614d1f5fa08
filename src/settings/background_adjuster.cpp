/*
 * Runs the colour panel over the bottom strip of the screen. The strip is saved and blanked, then
 * each pass draws the levels, reads a key and applies the result to palette slot 0, so the
 * background changes while the panel is up. The levels are edited directly in the show's state.
 * Enter leaves the loop, after which the strip, the settings file and palette slot 1 are dealt
 * with in that order.
 */
#include "settings/background_adjuster.h"

#include <memory>
#include <new>

#include "base/run_error.h"
#include "device/keyboard.h"
#include "device/text.h"
#include "device/tone.h"
#include "program/program_end.h"
#include "settings/settings_file.h"
#include "state/background_value.h"

namespace vorella {

namespace {

constexpr int16_t strip_top = 448;
constexpr PaletteValue panel_colour = 0x3737;
constexpr int16_t beep_hz = 700;
constexpr float beep_ticks = 0.4f;

// Levels are 16-bit integers: a step past either end of that range overflows.
int16_t checked_level(int32_t level) {
  if (level < -32768 || level > 32767)
    raise_run_error(RunError::overflow, "a background level would leave -32768 to 32767");
  return static_cast<int16_t>(level);
}

void draw_panel(Device& device, const BackgroundLevels& levels) {
  set_palette_slot(device.screen, 1, panel_colour);
  set_text_colour(device, 1);
  set_text_position(device, 29, 1);
  print_text(device, "  R  G  B", false);
  set_text_position(device, 30, 1);
  print_number_field(device, levels.red);
  print_number_field(device, levels.green);
  print_number_field(device, levels.blue);
  set_text_position(device, 29, 14);
  print_text(device, "Use keys r, g, or b (lower case) to brighten background,", false);
  set_text_position(device, 30, 14);
  print_text(device, "R, G, or B (upper case) to darken, press Enter when done.", false);
}

}  // namespace

// The sum is formed in int, so checked_level sees 32768 before it is narrowed. 63 goes to 0, 100
// to 37, and -5 only to -4, as the remainder keeps its sign.
int16_t raised_level(int16_t level) {
  return static_cast<int16_t>(checked_level(level + 1) % 64);
}

// A negative remainder becomes 63: 0 gives -1 and so 63, and -5 also gives 63, while 100 gives 35.
int16_t lowered_level(int16_t level) {
  const auto lowered = static_cast<int16_t>(checked_level(level - 1) % 64);
  return lowered < 0 ? int16_t{63} : lowered;
}

void adjust_background(Device& device, ShowState& state) {
  // The nothrow form returns null instead of throwing bad_alloc, so a shortage ends as a run
  // error.
  std::unique_ptr<uint16_t[]> strip(new (std::nothrow) uint16_t[strip_buffer_words]);
  if (!strip) raise_run_error(RunError::out_of_memory, "no memory for the panel's screen strip");
  const BlockImage buffer(strip.get(), strip_buffer_words);
  save_block(device.screen, 0, strip_top, 639, 479, buffer);
  // Combining the strip with its own copy by exclusive or sets its pixels to 0, the slot being
  // adjusted.
  put_block(device.screen, 0, strip_top, buffer, PutAction::exclusive_or);
  sound_tone(device, beep_hz, beep_ticks);
  BackgroundLevels& levels = state.background_levels;
  for (;;) {
    draw_panel(device, levels);
    const std::string key = read_key(device);
    if (key == "r") {
      levels.red = raised_level(levels.red);
    } else if (key == "g") {
      levels.green = raised_level(levels.green);
    } else if (key == "b") {
      levels.blue = raised_level(levels.blue);
    } else if (key == "R") {
      levels.red = lowered_level(levels.red);
    } else if (key == "G") {
      levels.green = lowered_level(levels.green);
    } else if (key == "B") {
      levels.blue = lowered_level(levels.blue);
    } else if (key == "\r") {
      break;
    } else if (key == "\x1b") {
      // This leaves by exception: the changed levels are not saved and the strip is not put back.
      end_program();
    }
    state.background_value = background_value_of(levels);
    set_palette_slot(device.screen, 0, palette_value_of(state.background_value));
  }
  put_block(device.screen, 0, strip_top, buffer, PutAction::copy);
  save_settings(device, state);
  set_palette_slot(device.screen, 1, palette_value_of(state.slot_one_value));
}

}  // namespace vorella
