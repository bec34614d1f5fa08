/*
 * Turns pitches and tick lengths into tones on the platform, one after another. The end time in
 * device.tone is the shared state: starting a tone sets it, and the next tone waits until it is
 * nearly reached. The platform plays on its own meanwhile, so a caller is held up by the tone
 * before, not by its own.
 */
#include "device/tone.h"

#include <algorithm>
#include <cmath>

#include "base/run_error.h"
#include "device/device.h"
#include "device/graphics_screen.h"

namespace vorella {

namespace {

constexpr double timer_hz = 1193180.0;

// A period is 2048 timer counts, so 2 periods come to 3433 us.
int64_t periods_to_us(int64_t periods) {
  return static_cast<int64_t>(std::llround(static_cast<double>(periods) * 2048.0 * 1e6 / timer_hz));
}

uint32_t ticks_to_count(float duration_ticks) {
  const double n = std::nearbyint(static_cast<double>(duration_ticks) * 22.0);
  return static_cast<uint32_t>(std::min(n, 65535.0));
}

// Waits for the tone still sounding, acting on a Ctrl+Break pressed meanwhile.
void wait_for_tone_end(Device& device, bool break_ends) {
  // Returns once less than about 3.4 ms is left. Rests last 10 ms at most, so a break and the
  // platform's events are attended to during a long tone.
  const int64_t margin_us = periods_to_us(2);
  for (;;) {
    if (break_ends && device.keyboard.break_pending) throw BreakRaised{};
    const int64_t left_us = device.tone.end_us - device.platform.monotonic_us();
    if (left_us < margin_us) return;
    device.platform.rest(std::min<int64_t>(left_us, 10'000));
    service_platform(device, ServiceReason::pause);
  }
}

void start_tone(Device& device, double frequency_hz, int64_t duration_us) {
  device.tone.end_us = device.platform.monotonic_us() + duration_us;
  device.platform.start_tone(frequency_hz, duration_us);
}

}  // namespace

int64_t tone_duration_us(float duration_ticks) {
  const uint32_t n = ticks_to_count(duration_ticks);
  // Half as long again as the count, capped at 65535 periods: 18 ticks give 396, then 594 periods,
  // about 1.02 s.
  return periods_to_us(std::min<uint32_t>(n + n / 2, 65535));
}

void sound_tone(Device& device, int16_t frequency_hz, float duration_ticks, CodePlace where) {
  if (duration_ticks < 0.0f || std::nearbyint(static_cast<double>(duration_ticks)) >= 65536.0)
    raise_run_error(RunError::illegal_function_call, {}, where);
  // A length of exactly 0 stops the current tone; a tiny one such as 0.02 ticks rounds to 0 and
  // leaves it sounding.
  if (ticks_to_count(duration_ticks) == 0) {
    if (duration_ticks == 0.0f) silence_tone(device);
    return;
  }
  if (device.keyboard.break_pending) throw BreakRaised{};
  wait_for_tone_end(device, true);
  // Frequencies below 37 Hz are out of the timer's range; 0 would divide by zero.
  if (frequency_hz < 37) raise_run_error(RunError::illegal_function_call, {}, where);
  // The whole-number divisor shifts the pitch slightly: 440 Hz gives 2711 and sounds at about
  // 440.13 Hz.
  const auto divisor = static_cast<int32_t>(static_cast<int32_t>(timer_hz) / frequency_hz);
  start_tone(device, timer_hz / divisor, tone_duration_us(duration_ticks));
}

void system_beep(Device& device) {
  // A pending break does not cut this wait short; it stays pending.
  wait_for_tone_end(device, false);
  start_tone(device, 800.0, 250'000);
}

void silence_tone(Device& device) {
  device.platform.stop_tone();
  device.tone.end_us = device.platform.monotonic_us();
}

}  // namespace vorella
