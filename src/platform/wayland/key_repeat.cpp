/*
 * Works out key repeats from the times its caller passes in, with no timer of its own: press
 * starts a schedule, take_due counts what has fallen due and moves the schedule on, and
 * next_due_us tells when to look again.
 */
#include "platform/wayland/key_repeat.h"

#include <algorithm>
#include <cstdint>

namespace vorella {

void KeyRepeat::set_pace(int32_t rate_per_s, int32_t delay_ms) {
  rate_per_s_ = std::max(rate_per_s, int32_t{0});
  delay_ms_ = std::max(delay_ms, int32_t{0});
  // take_due divides by the rate, so no key may stay set at 0.
  if (rate_per_s_ == 0) key_.reset();
}

void KeyRepeat::press(uint32_t key, int64_t now_us) {
  if (rate_per_s_ == 0) return;
  key_ = key;
  pressed_us_ = now_us;
  next_after_press_us_ = int64_t{delay_ms_} * 1000;
}

void KeyRepeat::release(uint32_t key) {
  if (key_ == key) key_.reset();
}

int KeyRepeat::take_due(int64_t now_us) {
  if (!key_) return 0;
  const int64_t elapsed_us = now_us - pressed_us_;
  if (elapsed_us < next_after_press_us_) return 0;
  const int64_t interval_us = std::max<int64_t>(1'000'000 / rate_per_s_, 1);
  // At 25 a second after 400 ms, a look 500 ms after the press gives 100000 / 40000 + 1 = 3
  // repeats, the next at 520 ms.
  const int64_t due = (elapsed_us - next_after_press_us_) / interval_us + 1;
  next_after_press_us_ += due * interval_us;
  return static_cast<int>(std::min<int64_t>(due, INT32_MAX));
}

std::optional<int64_t> KeyRepeat::next_due_us() const {
  if (!key_) return std::nullopt;
  return pressed_us_ + next_after_press_us_;
}

}  // namespace vorella
