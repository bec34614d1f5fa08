#pragma once

#include <string_view>

#include "machine/keyboard_state.h"

namespace vorella {

// One key going down in the browser, as its keyboard event tells it: `key` is the event's key
// value in UTF-8, a typed character ("k", "K", "\u00E9") or a key name ("F1", "Enter", "Shift").
struct BrowserKeyDown {
  std::string_view key;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// What the key gives the keyboard, the same as the live program gives for the same key: code
// page 437 characters from the layout, PC scan codes for keys without a character, a press alone
// for modifiers and keys that type nothing.
KeyEvent meaning_of_browser_key(const BrowserKeyDown& event);

// Whether the browser's own action for the key is stopped, so that the show has it (F1 must not
// open the browser's help). Shortcuts held with Ctrl, Alt or the system key, reload (F5) and the
// developer tools (F12) stay with the browser.
bool stops_browser_action(const BrowserKeyDown& event, const KeyEvent& meaning);

}  // namespace vorella
