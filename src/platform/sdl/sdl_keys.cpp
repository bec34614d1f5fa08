/*
 * Turns an SDL key-down event into the keyboard event it stands for, and tells whether the
 * character is to come from SDL's text input. The keys of the PC key table are tried first, then
 * the letters a to z, and what is left counts as a press alone with text to follow. Nothing is
 * kept between calls.
 */
#include "platform/sdl/sdl_keys.h"

#include <optional>

#include "machine/pc_keys.h"

namespace vorella {

namespace {

// SDL's names for the keys of the PC key table; the keypad's navigation keys only with Num Lock
// off, when they do not type their digits.
std::optional<PcKey> pc_key_of(SDL_Keycode code, bool keypad_navigation) {
  switch (code) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return PcKey::enter;
    case SDLK_ESCAPE:
      return PcKey::escape;
    case SDLK_BACKSPACE:
      return PcKey::backspace;
    case SDLK_TAB:
      return PcKey::tab;
    case SDLK_F1:
      return PcKey::f1;
    case SDLK_F2:
      return PcKey::f2;
    case SDLK_F3:
      return PcKey::f3;
    case SDLK_F4:
      return PcKey::f4;
    case SDLK_F5:
      return PcKey::f5;
    case SDLK_F6:
      return PcKey::f6;
    case SDLK_F7:
      return PcKey::f7;
    case SDLK_F8:
      return PcKey::f8;
    case SDLK_F9:
      return PcKey::f9;
    case SDLK_F10:
      return PcKey::f10;
    case SDLK_F11:
      return PcKey::f11;
    case SDLK_F12:
      return PcKey::f12;
    case SDLK_HOME:
      return PcKey::home;
    case SDLK_UP:
      return PcKey::up;
    case SDLK_PAGEUP:
      return PcKey::page_up;
    case SDLK_LEFT:
      return PcKey::left;
    case SDLK_RIGHT:
      return PcKey::right;
    case SDLK_END:
      return PcKey::end;
    case SDLK_DOWN:
      return PcKey::down;
    case SDLK_PAGEDOWN:
      return PcKey::page_down;
    case SDLK_INSERT:
      return PcKey::insert;
    case SDLK_DELETE:
      return PcKey::delete_key;
    case SDLK_PAUSE:
      return PcKey::pause;
    case SDLK_CANCEL:
      return PcKey::cancel;
    // Left and right modifiers and the lock keys share one value, which the caller tests so that
    // no text is expected after them.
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
      return PcKey::modifier;
    default:
      break;
  }
  // With Num Lock on, SDLK_KP_7 ends here without a table key, lies outside a to z too, and so
  // becomes a press with text to follow; with it off, it is home.
  if (!keypad_navigation) return std::nullopt;
  switch (code) {
    case SDLK_KP_7:
      return PcKey::home;
    case SDLK_KP_8:
      return PcKey::up;
    case SDLK_KP_9:
      return PcKey::page_up;
    case SDLK_KP_4:
      return PcKey::left;
    case SDLK_KP_6:
      return PcKey::right;
    case SDLK_KP_1:
      return PcKey::end;
    case SDLK_KP_2:
      return PcKey::down;
    case SDLK_KP_3:
      return PcKey::page_down;
    case SDLK_KP_0:
      return PcKey::insert;
    case SDLK_KP_PERIOD:
      return PcKey::delete_key;
    default:
      return std::nullopt;
  }
}

}  // namespace

SdlKeyDown meaning_of_key_down(const SDL_KeyboardEvent& event) {
  const SDL_Keycode code = event.keysym.sym;
  const Uint16 mods = event.keysym.mod;
  // Each of these masks joins the left and right bits, so either side counts as held.
  const HeldModifiers held{(mods & KMOD_SHIFT) != 0, (mods & KMOD_CTRL) != 0,
                           (mods & KMOD_ALT) != 0};
  if (const auto key = pc_key_of(code, (mods & KMOD_NUM) == 0)) {
    const KeyEvent meaning = pc_key_event(*key, held);
    // A key the table gives nothing for, such as Alt+Tab, may still type as text.
    return {meaning, *key != PcKey::modifier && meaning.kind == KeyEvent::Kind::press_only};
  }
  // SDL gives a letter key its lower-case ASCII code whether or not Shift is held, so one range
  // covers both cases and the code can be cast to a character. A letter without an event of its
  // own goes on to the text path.
  if (code >= SDLK_a && code <= SDLK_z) {
    if (const auto letter = pc_letter_event(static_cast<char32_t>(code), held)) return {*letter};
  }
  // Everything else that types a character arrives as text, in the user's layout.
  return {{KeyEvent::Kind::press_only}, true};
}

}  // namespace vorella
