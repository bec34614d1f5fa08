#pragma once

#include <cstdint>

#include "machine/keyboard_state.h"

namespace vorella {

// One key going down on a Wayland keyboard, as xkbcommon reads it from the compositor's
// keymap: the keysym and the character it types (0 for none) with the modifiers in effect.
struct WaylandKeyDown {
  uint32_t keysym = 0;
  char32_t character = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// What the key gives the keyboard, the same as the other platforms give for the same key.
KeyEvent meaning_of_wayland_key(const WaylandKeyDown& key);

}  // namespace vorella
