#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/code_place.h"
#include "base/program_name.h"
#include "device/console.h"
#include "device/platform.h"
#include "files/file.h"
#include "machine/keyboard_state.h"
#include "machine/random.h"
#include "machine/screen.h"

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

// The device services that every procedure draws, prints, reads keys, sounds and reads and
// saves files with.
struct Device {
  Device(Platform& platform_in, Console& console_in, Files& files_in,
         std::string_view program_name = show_program_name)
      : platform(platform_in),
        console(console_in),
        files(files_in),
        startup{console_in.stdin_is_console(), console_in.stdout_is_console(), program_name} {}
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  Platform& platform;
  Console& console;
  Files& files;
  StartupRecord startup;
  Screen screen;
  KeyboardState keyboard;
  RandomGenerator random;
  ToneState tone;
};

}  // namespace vorella
