#pragma once

#include <SDL.h>

#include "machine/code_page_437.h"
#include "machine/keyboard_state.h"

namespace vorella {

// What one key-down event gives the keyboard. A key that types a character in the user's
// layout gives a press alone here, and its character comes with SDL's text input after it.
struct SdlKeyDown {
  KeyEvent event;
  bool text_follows = false;
};

SdlKeyDown meaning_of_key_down(const SDL_KeyboardEvent& event);

}  // namespace vorella
