/*
 * Turns SDL key events into PC key codes and typed text into code page 437. A key-down that has a
 * fixed code gets it at once; one that depends on the keyboard layout is left to the text event
 * that follows. That text is then taken apart one UTF-8 character at a time, and each character is
 * looked up in the code page. The functions keep no state, so pairing a key-down with its text is
 * up to the caller.
 */
#include "device/sdl/sdl_keys.h"

#include <array>

namespace vorella {

namespace {

// Unicode for code page 437 codes 128 to 255.
constexpr std::array<char32_t, 128> cp437_high = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// PC scan codes of the letters, for Alt+letter.
constexpr std::array<uint8_t, 26> letter_scan_codes = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                       36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                       31, 20, 22, 47, 17, 45, 21, 44};

// A key with a character code has scan code 0; an extended key is the reverse, with character 0.
KeyDownMeaning key(uint8_t character) {
  return {KeyDownMeaning::Kind::key, Key{character, 0}};
}
KeyDownMeaning extended(uint8_t scan_code) {
  return {KeyDownMeaning::Kind::key, Key{0, scan_code}};
}

// The keypad keys share the codes of the navigation keys, but only when keypad_navigation is set.
// Otherwise they give nothing here, so that their digits can arrive as text.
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

KeyDownMeaning meaning_of_key_down(const SDL_KeyboardEvent& event) {
  const SDL_Keycode code = event.keysym.sym;
  const Uint16 mods = event.keysym.mod;
  const bool shift = (mods & KMOD_SHIFT) != 0;
  const bool ctrl = (mods & KMOD_CTRL) != 0;
  const bool alt = (mods & KMOD_ALT) != 0;

  // Modifier and lock keys are sorted out first, since they type nothing and no text event is to
  // be expected for them.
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
      return {KeyDownMeaning::Kind::press_only};
    default:
      break;
  }
  if ((code == SDLK_PAUSE && ctrl) || code == SDLK_CANCEL)
    return {KeyDownMeaning::Kind::ctrl_break};
  if (code == SDLK_RETURN || code == SDLK_KP_ENTER) return key(13);
  if (code == SDLK_ESCAPE) return key(27);
  if (code == SDLK_BACKSPACE) return key(8);
  // Alt+Tab gets no code of its own and falls through to the last return.
  if (code == SDLK_TAB && !alt) return key(9);
  // Each modifier has its own block of ten codes, and Alt wins over Ctrl, Ctrl over Shift. F3 has
  // index 2: 61 alone, 86 with Shift, 96 with Ctrl, 106 with Alt.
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
  // SDL names a letter key by its lower-case character whatever Shift says. Ctrl+C has letter 2
  // and gives character 3; Alt+C gives scan code 46. A plain or shifted letter waits for its text.
  if (code >= SDLK_a && code <= SDLK_z) {
    const auto letter = static_cast<size_t>(code - SDLK_a);
    if (alt) return extended(letter_scan_codes[letter]);
    if (ctrl) return key(static_cast<uint8_t>(letter + 1));
  }
  // Everything else that types a character arrives as text, in the user's layout.
  return {KeyDownMeaning::Kind::wait_for_text};
}

std::optional<uint8_t> cp437_from_unicode(char32_t character) {
  // Codes 32 to 126 are the same in both sets. Control characters and 127 are not in the table
  // either, so they give nothing.
  if (character >= 32 && character < 127) return static_cast<uint8_t>(character);
  // The place in the table is the code less 128: U+00E9 stands at index 2 and gives 130.
  for (size_t i = 0; i < cp437_high.size(); ++i)
    if (cp437_high[i] == character) return static_cast<uint8_t>(128 + i);
  return std::nullopt;
}

// The text must not be at its end, because the first byte is consumed unseen. The bytes C3 A9
// leave 3 from the first and 0x29 from the second: 3 * 64 + 41 = 0xE9.
char32_t next_utf8_character(const char*& text) {
  const auto first = static_cast<unsigned char>(*text++);
  int extra = 0;
  char32_t value = first;
  if (first >= 0xF0) {
    extra = 3;
    value = first & 0x07;
  } else if (first >= 0xE0) {
    extra = 2;
    value = first & 0x0F;
  } else if (first >= 0xC0) {
    extra = 1;
    value = first & 0x1F;
  } else if (first >= 0x80) {
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(*text);
    // A byte that does not continue the character is left unread. It may be the closing zero,
    // which the caller's loop must still find, or the start of the next character.
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    ++text;
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

}  // namespace vorella
