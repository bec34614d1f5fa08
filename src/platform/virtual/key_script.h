#pragma once

#include <cstdint>
#include <optional>

#include "base/byte_reader.h"
#include "device/platform.h"
#include "machine/keyboard_state.h"

namespace vorella {

// The keys of a key script: each byte is a character key, except that a 0 byte and the byte
// after it are one extended key with that scan code (0, 59 is F1). A 0 byte at the very end
// has no key to make and ends the script.
class KeyScript {
 public:
  explicit KeyScript(ByteReader bytes) : bytes_(std::move(bytes)) {}
  // The next key, or nothing once the script has ended.
  std::optional<Key> next();

 private:
  ByteReader bytes_;
  bool ended_ = false;
};

// The keyboard of a headless run, played from a key script as a user would type it. A key
// poll or a key read that finds the queue empty takes the script's next key; a wait for a key
// press takes the next key as its press, and the key stays queued for the reads after it, as a
// live key would. Where a key is wanted and the script has none left, the run ends normally.
// Without a script, every poll finds no key and the run ends at a given poll.
class ScriptedKeyboard {
 public:
  explicit ScriptedKeyboard(ByteReader script) : script_(std::move(script)) {}
  // No keys: the run ends at the poll after the given number of polls.
  static ScriptedKeyboard empty_polls(int64_t polls);

  // Called from the platform's service, after the picture has been taken: feeds the keyboard,
  // or ends the run by throwing ProgramEnd.
  void serve(KeyboardState& keyboard, ServiceReason reason);

 private:
  ScriptedKeyboard() = default;
  Key wanted_key();

  std::optional<KeyScript> script_;
  int64_t empty_polls_left_ = 0;
};

}  // namespace vorella
