#include "platform/virtual/virtual_platform.h"

#include "base/run_error.h"

namespace vorella {

std::optional<std::string> VirtualPlatform::open_display() {
  if (!display_available) return display_failure;
  display_open = true;
  return std::nullopt;
}

void VirtualPlatform::service(Screen& screen, KeyboardState& keyboard, ServiceReason reason) {
  if (on_service) on_service(screen, reason);
  screen.mark_shown();
  if (scripted_keyboard) {
    scripted_keyboard->serve(keyboard, reason);
    return;
  }
  if (reason == ServiceReason::key_wait) {
    if (key_waits_left == 0) throw ProgramEnd{0};
    if (key_waits_left > 0) --key_waits_left;
    // A wait ends at once: on the next scripted press, or on a modifier.
    keyboard.take(presses.empty() ? KeyEvent{} : take_press());
  } else if (reason == ServiceReason::key_read && console.input_is_console &&
             keyboard.queue.empty()) {
    // A key read with nothing queued takes the next scripted press; none left ends the run.
    if (presses.empty()) throw ProgramEnd{0};
    keyboard.take(take_press());
  }
}

KeyEvent VirtualPlatform::take_press() {
  const KeyEvent press = presses.front();
  presses.pop_front();
  return press;
}

void VirtualPlatform::rest(int64_t duration_us) {
  monotonic_now_us += duration_us;
}

int32_t VirtualPlatform::time_of_day_hundredths() {
  ++clock_readings;
  const int32_t reading = clock_hundredths;
  clock_hundredths = (clock_hundredths + step_hundredths) % 8'640'000;
  return reading;
}

void VirtualPlatform::start_tone(double frequency_hz, int64_t duration_us) {
  tones.push_back({frequency_hz, duration_us, monotonic_now_us});
}

}  // namespace vorella
