#pragma once

#include <cstdint>
#include <optional>

namespace vorella {

// A held key repeats as the compositor's repeat_info says: after the delay, then at the rate,
// the last key pressed only, until it is released or the window loses the keyboard. The
// repeats are counted from the press, so a late look takes every one that fell due, as SDL
// does.
class KeyRepeat {
 public:
  // Without repeat_info (an old seat), SDL's own pace.
  static constexpr int32_t default_rate_per_s = 25;
  static constexpr int32_t default_delay_ms = 400;

  // A rate of 0 turns repeating off.
  void set_pace(int32_t rate_per_s, int32_t delay_ms);
  void press(uint32_t key, int64_t now_us);
  void release(uint32_t key);
  void stop() { key_.reset(); }

  // How many repeats fell due by now; they count as given.
  int take_due(int64_t now_us);
  // The key that repeats, while one does.
  std::optional<uint32_t> key() const { return key_; }
  // When the next repeat falls due, while a key repeats.
  std::optional<int64_t> next_due_us() const;

 private:
  int32_t rate_per_s_ = default_rate_per_s;
  int32_t delay_ms_ = default_delay_ms;
  std::optional<uint32_t> key_;
  int64_t pressed_us_ = 0;
  int64_t next_after_press_us_ = 0;
};

}  // namespace vorella
