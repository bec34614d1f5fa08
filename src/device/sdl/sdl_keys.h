#pragma once

#include <SDL.h>

#include <optional>

#include "device/keyboard_state.h"

namespace vorella {

// What one key-down event gives the key queue.
struct KeyDownMeaning {
  enum class Kind { wait_for_text, key, press_only, ctrl_break } kind;
  Key key{};
};

KeyDownMeaning meaning_of_key_down(const SDL_KeyboardEvent& event);

// The code page 437 code of a Unicode character, or nothing when the code page lacks it.
std::optional<uint8_t> cp437_from_unicode(char32_t character);

// Decodes one UTF-8 character from the text of a text-input event; advances the pointer.
char32_t next_utf8_character(const char*& text);

}  // namespace vorella
