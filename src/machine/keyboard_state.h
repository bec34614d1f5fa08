#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorella {

// A key in the queue: a character code, or character 0 with the PC scan code of an extended key.
struct Key {
  uint8_t character = 0;
  uint8_t scan_code = 0;
  bool operator==(const Key&) const = default;
};

// The 15-key type-ahead buffer; a key typed while it is full is lost.
class KeyQueue {
 public:
  static constexpr size_t capacity = 15;

  bool push(Key key);
  bool pop(Key& key);
  void clear() { count_ = 0; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  std::array<Key, capacity> keys_{};
  size_t first_ = 0;
  size_t count_ = 0;
};

// One key going down, as every platform's keyboard tells it: a key for the queue, a press alone
// (a modifier, a key that types nothing), or Ctrl+Break.
struct KeyEvent {
  enum class Kind { key, press_only, ctrl_break } kind = Kind::press_only;
  Key key{};
  bool operator==(const KeyEvent&) const = default;
};

// What the platform's key events feed: the queue, a count of key presses (modifiers
// included) for waits on a fresh press, and a pending Ctrl+Break.
struct KeyboardState {
  KeyQueue queue;
  uint64_t press_count = 0;
  bool break_pending = false;

  // Every press counts; a key joins the queue (lost when it is full).
  void take(const KeyEvent& event);
};

}  // namespace vorella
