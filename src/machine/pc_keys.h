#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/keyboard_state.h"

namespace vorella {

// The keys of a PC keyboard that give the keyboard more than a typed character, apart from any
// platform: a platform only says which of its keys is which, and this table says what each one
// gives, the same on every platform.
enum class PcKey : uint8_t {
  enter,
  escape,
  backspace,
  tab,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  home,
  up,
  page_up,
  left,
  right,
  end,
  down,
  page_down,
  insert,
  delete_key,
  pause,
  cancel,  // the key that a PC keyboard's Ctrl+Pause sends as Break
  // Shift, Ctrl, Alt, AltGr, the locks and the system keys: a press alone.
  modifier,
};

// The modifiers held with a key.
struct HeldModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// What the key gives the keyboard with the modifiers held.
KeyEvent pc_key_event(PcKey key, HeldModifiers held);

// What a letter key (a to z, either case) gives with Alt (its PC scan code) or Ctrl (its control
// code) held; nothing for any other character, or with neither held, where it types itself.
std::optional<KeyEvent> pc_letter_event(char32_t letter, HeldModifiers held);

// The key that a platform-neutral key name stands for: the names of the key values that the UI
// Events standard gives ("Enter", "F1", "ArrowUp", "Shift", "Pause"), which browsers report
// and any platform may name its keys by. Nothing for any other name.
std::optional<PcKey> pc_key_named(std::string_view name);

}  // namespace vorella
