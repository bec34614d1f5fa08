#pragma once

#include <SDL.h>

#include "device/machine/code_page_437.h"
#include "device/machine/keyboard_state.h"

namespace vorella {

// What one key-down event gives the key queue.
struct KeyDownMeaning {
  enum class Kind { wait_for_text, key, press_only, ctrl_break } kind;
  Key key{};
};

KeyDownMeaning meaning_of_key_down(const SDL_KeyboardEvent& event);

}  // namespace vorella
