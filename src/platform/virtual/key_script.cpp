/*
 * Turns a stream of bytes into keys and queues them as the program asks for input, ending the run
 * with ProgramEnd once the script or the allowance of empty polls is used up.
 */
#include "platform/virtual/key_script.h"

#include "base/run_error.h"

namespace vorella {

std::optional<Key> KeyScript::next() {
  if (ended_) return std::nullopt;
  const int byte = bytes_();
  if (byte > 0) return Key{static_cast<uint8_t>(byte), 0};
  // A zero byte makes the next one a scan code: 0, 72 gives Key{0, 72}, while a zero with nothing
  // after it ends the script.
  const int scan_code = byte == 0 ? bytes_() : -1;
  if (scan_code < 0) {
    ended_ = true;
    return std::nullopt;
  }
  return Key{0, static_cast<uint8_t>(scan_code)};
}

ScriptedKeyboard ScriptedKeyboard::empty_polls(int64_t polls) {
  ScriptedKeyboard keyboard;
  keyboard.empty_polls_left_ = polls;
  return keyboard;
}

Key ScriptedKeyboard::wanted_key() {
  std::optional<Key> key = script_ ? script_->next() : std::nullopt;
  if (!key) throw ProgramEnd{0};
  return *key;
}

void ScriptedKeyboard::serve(KeyboardState& keyboard, ServiceReason reason) {
  switch (reason) {
    case ServiceReason::key_poll:
      if (!script_) {
        // With 2 polls allowed, the third throws.
        if (empty_polls_left_ == 0) throw ProgramEnd{0};
        --empty_polls_left_;
        return;
      }
      [[fallthrough]];
    case ServiceReason::key_read:
      // Repeated polls use up no script while a key is still queued.
      if (keyboard.queue.empty()) keyboard.take({KeyEvent::Kind::key, wanted_key()});
      return;
    case ServiceReason::key_wait:
      keyboard.take({KeyEvent::Kind::key, wanted_key()});
      return;
    case ServiceReason::clock_reading:
    case ServiceReason::pause:
      return;
  }
}

}  // namespace vorella
