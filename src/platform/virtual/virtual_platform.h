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

namespace vorella {

// A key event that the virtual keyboard delivers at a wait.
struct VirtualPress {
  enum class Kind { key, modifier, ctrl_break } kind = Kind::modifier;
  Key key{};
};

// The headless platform: a virtual clock of hundredths that advances by a fixed step at
// every reading, scripted input, no output. Sleeping costs no real time.
class VirtualPlatform : public Platform {
 public:
  struct Tone {
    double frequency_hz;
    int64_t duration_us;
    int64_t start_us;
  };

  // The clock starts at the given count and advances by step_hundredths after each reading.
  int32_t clock_hundredths = 4'320'000;
  int32_t step_hundredths = 1;
  int64_t monotonic_now_us = 0;

  // Standard input: when not the console, the bytes of this reader as they are taken, then
  // filler bytes, then the end. The first input_idle_checks looks for a byte find none yet (a
  // writer that has not written).
  bool input_is_console = false;
  int64_t input_idle_checks = 0;
  bool output_is_console = false;
  ByteReader input_bytes;
  int64_t filler_bytes = 0;

  // The keyboard of a run played from a key script (the renderer's), in place of the presses
  // below.
  std::optional<ScriptedKeyboard> scripted_keyboard;

  // Presses delivered one per key wait (a modifier when none is left) and to a key read
  // that finds the queue empty (the end of the run when none is left).
  std::deque<VirtualPress> presses;
  // Key waits before the run is ended at the next one; negative for no end.
  int64_t key_waits_left = -1;

  bool display_available = true;
  std::string display_failure = "no display";
  // Called at every service, before anything else, with the picture as it stands.
  std::function<void(const Screen&, ServiceReason)> on_service;

  // What the program did.
  std::string output;
  std::vector<std::string> error_lines;
  std::vector<Tone> tones;
  int clock_readings = 0;
  bool display_open = false;
  int terminal_key_waits = 0;

  std::optional<std::string> open_display() override;
  void close_display() override { display_open = false; }
  void service(Screen& screen, KeyboardState& keyboard, ServiceReason reason) override;
  void rest(int64_t duration_us) override;
  int32_t time_of_day_hundredths() override;
  int64_t monotonic_us() override { return monotonic_now_us; }
  void start_tone(double frequency_hz, int64_t duration_us) override;
  void stop_tone() override {}
  bool stdin_is_console() override { return input_is_console; }
  bool stdout_is_console() override { return output_is_console; }
  bool input_byte_ready(int64_t wait_us) override;
  std::optional<uint8_t> read_input_byte() override;
  void write_output(std::string_view text) override { output += text; }
  void write_error_line(std::string_view text) override { error_lines.emplace_back(text); }
  void wait_terminal_key() override { ++terminal_key_waits; }

 private:
  VirtualPress take_press();
  static void deliver_press(KeyboardState& keyboard, const VirtualPress& press);
};

}  // namespace vorella
