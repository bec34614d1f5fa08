#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "device/platform.h"
#include "platform/virtual/key_script.h"
#include "platform/virtual/virtual_console.h"

namespace vorella {

// The headless platform: a virtual clock of hundredths that advances by a fixed step at
// every reading, scripted keys and console (VirtualConsole). Sleeping costs no real time.
class VirtualPlatform : public Platform {
 public:
  struct Tone {
    double frequency_hz;
    int64_t duration_us;
    int64_t start_us;
  };

  VirtualPlatform() = default;
  VirtualPlatform(const VirtualPlatform&) = delete;  // its console keeps its clock
  VirtualPlatform& operator=(const VirtualPlatform&) = delete;

  // The clock starts at the given count and advances by step_hundredths after each reading.
  int32_t clock_hundredths = 4'320'000;
  int32_t step_hundredths = 1;
  int64_t monotonic_now_us = 0;

  // Its console's waits for input pass on the virtual clock.
  VirtualConsole console{monotonic_now_us};

  // The keyboard of a run played from a key script (the renderer's), in place of the presses
  // below.
  std::optional<ScriptedKeyboard> scripted_keyboard;

  // Presses delivered one per key wait (a press alone when none is left) and to a key read
  // that finds the queue empty (the end of the run when none is left).
  std::deque<KeyEvent> presses;
  // Key waits before the run is ended at the next one; negative for no end.
  int64_t key_waits_left = -1;

  bool display_available = true;
  std::string display_failure = "no display";
  // Called at every service, before anything else, with the picture as it stands.
  std::function<void(const Screen&, ServiceReason)> on_service;

  // What the program did.
  std::vector<Tone> tones;
  int clock_readings = 0;
  bool display_open = false;

  std::optional<std::string> open_display() override;
  void close_display() override { display_open = false; }
  void service(Screen& screen, KeyboardState& keyboard, ServiceReason reason) override;
  void rest(int64_t duration_us) override;
  int32_t time_of_day_hundredths() override;
  int64_t monotonic_us() override { return monotonic_now_us; }
  void start_tone(double frequency_hz, int64_t duration_us) override;
  void stop_tone() override {}

 private:
  KeyEvent take_press();
};

}  // namespace vorella
