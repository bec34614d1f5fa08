#pragma once

#include <cstdint>

#include "machine/keyboard_state.h"

struct xkb_state;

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

// The key of that keycode (the evdev number plus 8) as the keymap's state reads it now.
WaylandKeyDown read_key_down(xkb_state* state, uint32_t keycode);

}  // namespace vorella
