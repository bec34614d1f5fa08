#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/keyboard_state.h"
#include "machine/screen.h"

namespace vorella {

// Why the program hands control to the platform: the live platform presents and pumps
// events on every call, the virtual one records a frame at each key poll.
enum class ServiceReason { key_poll, key_read, key_wait, clock_reading, pause };

// What the device layer needs from a platform, beside the console (console.h). SdlPlatform is the
// live one; VirtualPlatform backs tests and the renderer.
class Platform {
 public:
  virtual ~Platform() = default;

  // Display. open_display returns the reason when no window can be had.
  virtual std::optional<std::string> open_display() = 0;
  virtual void close_display() = 0;
  // Pumps window events into the keyboard and shows the picture when it has changed.
  // May end the program (window closed, signal) by throwing ProgramEnd.
  virtual void service(Screen& screen, KeyboardState& keyboard, ServiceReason reason) = 0;
  // Sleeps up to the given time between readings of a wait.
  virtual void rest(int64_t duration_us) = 0;

  // Time: hundredths of a second since local midnight, and a monotonic clock for tones.
  virtual int32_t time_of_day_hundredths() = 0;
  virtual int64_t monotonic_us() = 0;

  // Sound: a square wave that plays on while the program runs; no device means silence.
  virtual void start_tone(double frequency_hz, int64_t duration_us) = 0;
  virtual void stop_tone() = 0;
};

}  // namespace vorella
