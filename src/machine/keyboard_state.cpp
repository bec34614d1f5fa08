/*
 * Turns key events into a press count, a break flag and keys in a ring buffer that hands them back
 * oldest first.
 */
#include "machine/keyboard_state.h"

namespace vorella {

bool KeyQueue::push(Key key) {
  if (count_ == capacity) return false;
  // With first_ 13 and count_ 4 the key lands in slot 2.
  keys_[(first_ + count_) % capacity] = key;
  ++count_;
  return true;
}

bool KeyQueue::pop(Key& key) {
  if (count_ == 0) return false;
  key = keys_[first_];
  first_ = (first_ + 1) % capacity;
  --count_;
  return true;
}

void KeyboardState::take(const KeyEvent& event) {
  ++press_count;
  switch (event.kind) {
    case KeyEvent::Kind::key:
      queue.push(event.key);
      break;
    case KeyEvent::Kind::ctrl_break:
      break_pending = true;
      break;
    case KeyEvent::Kind::press_only:
      break;
  }
}

}  // namespace vorella
