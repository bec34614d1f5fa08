#include "platform/sdl/sdl_keys.h"

#include <array>

namespace vorella {

namespace {

// PC scan codes of the letters, for Alt+letter.
constexpr std::array<uint8_t, 26> letter_scan_codes = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                       36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                       31, 20, 22, 47, 17, 45, 21, 44};

SdlKeyDown key(uint8_t character) {
  return {{KeyEvent::Kind::key, Key{character, 0}}};
}
SdlKeyDown extended(uint8_t scan_code) {
  return {{KeyEvent::Kind::key, Key{0, scan_code}}};
}

std::optional<uint8_t> navigation_scan_code(SDL_Keycode code, bool keypad_navigation) {
  switch (code) {
    case SDLK_HOME:
      return 71;
    case SDLK_UP:
      return 72;
    case SDLK_PAGEUP:
      return 73;
    case SDLK_LEFT:
      return 75;
    case SDLK_RIGHT:
      return 77;
    case SDLK_END:
      return 79;
    case SDLK_DOWN:
      return 80;
    case SDLK_PAGEDOWN:
      return 81;
    case SDLK_INSERT:
      return 82;
    case SDLK_DELETE:
      return 83;
    default:
      break;
  }
  if (!keypad_navigation) return std::nullopt;
  switch (code) {
    case SDLK_KP_7:
      return 71;
    case SDLK_KP_8:
      return 72;
    case SDLK_KP_9:
      return 73;
    case SDLK_KP_4:
      return 75;
    case SDLK_KP_6:
      return 77;
    case SDLK_KP_1:
      return 79;
    case SDLK_KP_2:
      return 80;
    case SDLK_KP_3:
      return 81;
    case SDLK_KP_0:
      return 82;
    case SDLK_KP_PERIOD:
      return 83;
    default:
      return std::nullopt;
  }
}

}  // namespace

SdlKeyDown meaning_of_key_down(const SDL_KeyboardEvent& event) {
  const SDL_Keycode code = event.keysym.sym;
  const Uint16 mods = event.keysym.mod;
  const bool shift = (mods & KMOD_SHIFT) != 0;
  const bool ctrl = (mods & KMOD_CTRL) != 0;
  const bool alt = (mods & KMOD_ALT) != 0;

  switch (code) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_CAPSLOCK:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
      return {{KeyEvent::Kind::press_only}};
    default:
      break;
  }
  if ((code == SDLK_PAUSE && ctrl) || code == SDLK_CANCEL) return {{KeyEvent::Kind::ctrl_break}};
  if (code == SDLK_RETURN || code == SDLK_KP_ENTER) return key(13);
  if (code == SDLK_ESCAPE) return key(27);
  if (code == SDLK_BACKSPACE) return key(8);
  if (code == SDLK_TAB && !alt) return key(9);
  if (code >= SDLK_F1 && code <= SDLK_F10) {
    const auto index = static_cast<uint8_t>(code - SDLK_F1);
    if (alt) return extended(static_cast<uint8_t>(104 + index));
    if (ctrl) return extended(static_cast<uint8_t>(94 + index));
    if (shift) return extended(static_cast<uint8_t>(84 + index));
    return extended(static_cast<uint8_t>(59 + index));
  }
  if (code == SDLK_F11) return extended(133);
  if (code == SDLK_F12) return extended(134);
  const bool num_lock = (mods & KMOD_NUM) != 0;
  if (auto scan = navigation_scan_code(code, !num_lock)) return extended(*scan);
  if (code >= SDLK_a && code <= SDLK_z) {
    const auto letter = static_cast<size_t>(code - SDLK_a);
    if (alt) return extended(letter_scan_codes[letter]);
    if (ctrl) return key(static_cast<uint8_t>(letter + 1));
  }
  // Everything else that types a character arrives as text, in the user's layout.
  return {{KeyEvent::Kind::press_only}, true};
}

}  // namespace vorella
