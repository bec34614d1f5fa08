#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/code_place.h"
#include "device/keyboard_state.h"
#include "device/platform.h"
#include "device/program_name.h"
#include "device/random.h"
#include "device/screen.h"

namespace vorella {

// Taken once at start: what the program ends need to know about the console.
struct StartupRecord {
  bool stdin_is_console = false;
  bool stdout_is_console = false;
  // What the error lines begin with.
  std::string_view program_name;
};

struct ToneState {
  int64_t end_us = 0;  // monotonic time at which the last tone ends
};

// The device services that every procedure draws, prints, reads keys and sounds with.
struct Device {
  explicit Device(Platform& platform_in, std::string_view program_name = show_program_name)
      : platform(platform_in),
        startup{platform_in.stdin_is_console(), platform_in.stdout_is_console(), program_name} {}
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  Platform& platform;
  StartupRecord startup;
  Screen screen;
  KeyboardState keyboard;
  RandomGenerator random;
  ToneState tone;
};

// Graphics screen: opening it, and handing control to the platform.
void open_graphics_screen(Device& device, CodePlace where = {});
inline void service_platform(Device& device, ServiceReason reason) {
  device.platform.service(device.screen, device.keyboard, reason);
}

// Keyboard.
std::string poll_key(Device& device);
std::string read_key(Device& device);
void wait_for_key(Device& device);
// Drops the keys typed ahead and waits for a key that enters the queue (a lone Shift, Ctrl,
// Alt or Caps Lock does not), then drops what it left queued.
void wait_for_queued_key(Device& device);

// Clock.
float clock_seconds(Device& device);
float seconds_from_hundredths(int32_t hundredths);
// Elapsed seconds between two readings; a reading below the start has passed midnight.
double elapsed_seconds(float start, float reading);
// The sleep between two clock readings of a wait that has the given time left.
void rest_between_readings(Device& device, double remaining_seconds);
// Waits until the clock has advanced by the duration, sleeping between readings.
void wait_seconds(Device& device, float duration);

// Random numbers.
inline void reseed_random(Device& device, double seed) {
  device.random.reseed(seed);
}
inline float random_fraction(Device& device) {
  return device.random.next_fraction();
}

// Tone.
void sound_tone(Device& device, int16_t frequency_hz, float duration_ticks, CodePlace where = {});
void system_beep(Device& device);
void silence_tone(Device& device);
int64_t tone_duration_us(float duration_ticks);

}  // namespace vorella
