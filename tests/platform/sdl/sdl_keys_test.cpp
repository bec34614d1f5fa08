/*
 * Checks how an SDL key-down event, and the text input that may follow it, become keys. One table
 * sends events built by key_down through meaning_of_key_down and compares the kind of event, the
 * key and whether text is still to come. The second test covers the other half of that path:
 * next_utf8_character cuts text into characters, and cp437_from_unicode turns a character into its
 * code page 437 byte or finds that it has none.
 */
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

namespace vorella {
namespace {

// The event is zeroed first, so the results rest on the keycode and modifiers given here; the
// window, timestamp and scancode stay 0.
SDL_KeyboardEvent key_down(SDL_Keycode code, Uint16 mods = KMOD_NONE) {
  SDL_KeyboardEvent event{};
  event.type = SDL_KEYDOWN;
  event.state = SDL_PRESSED;
  event.keysym.sym = code;
  event.keysym.mod = mods;
  return event;
}

TEST(SdlKeys, WhatEachKeyDownQueues) {
  using Kind = KeyEvent::Kind;
  constexpr bool text = true;  // a press alone, its character to come as text input
  struct Case {
    SDL_Keycode code;
    Uint16 mods;
    Kind kind;
    Key key;
    // Rows that leave this out expect no text: the key-down alone already says everything, or the
    // key, such as Shift, types nothing.
    bool text_follows = false;
  };
  // A Key is {character, scan code}, and in each Kind::key row one of the two is 0. Modifiers move
  // a function key to another run of codes: F1 is 59 alone, 84 with Shift and 104 with Alt, just
  // after Ctrl+F10 at 103. With Ctrl a letter gives its place in the alphabet (a is 1, z is 26);
  // with Alt it gives a scan code.
  const Case cases[] = {
      {SDLK_F1, KMOD_NONE, Kind::key, {0, 59}},
      {SDLK_F10, KMOD_NONE, Kind::key, {0, 68}},
      {SDLK_F1, KMOD_LSHIFT, Kind::key, {0, 84}},
      {SDLK_F10, KMOD_RCTRL, Kind::key, {0, 103}},
      {SDLK_F1, KMOD_LALT, Kind::key, {0, 104}},
      {SDLK_F11, KMOD_NONE, Kind::key, {0, 133}},
      {SDLK_F12, KMOD_NONE, Kind::key, {0, 134}},
      {SDLK_HOME, KMOD_NONE, Kind::key, {0, 71}},
      {SDLK_UP, KMOD_NONE, Kind::key, {0, 72}},
      {SDLK_PAGEUP, KMOD_NONE, Kind::key, {0, 73}},
      {SDLK_LEFT, KMOD_NONE, Kind::key, {0, 75}},
      {SDLK_RIGHT, KMOD_NONE, Kind::key, {0, 77}},
      {SDLK_END, KMOD_NONE, Kind::key, {0, 79}},
      {SDLK_DOWN, KMOD_NONE, Kind::key, {0, 80}},
      {SDLK_PAGEDOWN, KMOD_NONE, Kind::key, {0, 81}},
      {SDLK_INSERT, KMOD_NONE, Kind::key, {0, 82}},
      {SDLK_DELETE, KMOD_NONE, Kind::key, {0, 83}},
      {SDLK_KP_8, KMOD_NONE, Kind::key, {0, 72}},         // Num Lock off: navigation
      {SDLK_KP_8, KMOD_NUM, Kind::press_only, {}, text},  // Num Lock on: the digit as text
      {SDLK_RETURN, KMOD_NONE, Kind::key, {13, 0}},
      {SDLK_KP_ENTER, KMOD_NONE, Kind::key, {13, 0}},
      {SDLK_ESCAPE, KMOD_NONE, Kind::key, {27, 0}},
      {SDLK_BACKSPACE, KMOD_NONE, Kind::key, {8, 0}},
      {SDLK_TAB, KMOD_NONE, Kind::key, {9, 0}},
      {SDLK_a, KMOD_LCTRL, Kind::key, {1, 0}},
      {SDLK_z, KMOD_RCTRL, Kind::key, {26, 0}},
      {SDLK_k, KMOD_LALT, Kind::key, {0, 37}},
      {SDLK_q, KMOD_RALT, Kind::key, {0, 16}},
      {SDLK_k, KMOD_NONE, Kind::press_only, {}, text},
      {SDLK_k, KMOD_LSHIFT, Kind::press_only, {}, text},
      {SDLK_LSHIFT, KMOD_LSHIFT, Kind::press_only, {}},
      {SDLK_RCTRL, KMOD_RCTRL, Kind::press_only, {}},
      {SDLK_LALT, KMOD_LALT, Kind::press_only, {}},
      {SDLK_CAPSLOCK, KMOD_NONE, Kind::press_only, {}},
      {SDLK_PAUSE, KMOD_LCTRL, Kind::ctrl_break, {}},
  };
  for (const Case& c : cases) {
    const SdlKeyDown meaning = meaning_of_key_down(key_down(c.code, c.mods));
    EXPECT_EQ(meaning.event.kind, c.kind) << SDL_GetKeyName(c.code) << " mods " << c.mods;
    EXPECT_EQ(meaning.event.key, c.key) << SDL_GetKeyName(c.code) << " mods " << c.mods;
    EXPECT_EQ(meaning.text_follows, c.text_follows) << SDL_GetKeyName(c.code) << " mods " << c.mods;
  }
}

TEST(SdlKeys, CharactersInCodePage437) {
  // A code of -1 marks a character that must have no byte. The codes are int so that -1 stays
  // apart from 255, the real code of the no-break space.
  const std::pair<char32_t, int> cases[] = {
      {U'k', 'k'},      {U'K', 'K'},      {U' ', ' '},      {U'~', '~'},      {U'\u00E9', 130},
      {U'\u00DF', 225}, {U'\u00C7', 128}, {U'\u00A0', 255}, {U'\u03C0', 227}, {U'\u2591', 176},
      {U'\u20AC', -1},  {U'\u0416', -1},  {U'\u007F', -1},
  };
  for (const auto& [character, code] : cases) {
    const auto mapped = cp437_from_unicode(character);
    if (code < 0) {
      EXPECT_FALSE(mapped) << static_cast<uint32_t>(character);
    } else {
      // The result is compared whole instead of being dereferenced, so a missing code fails the
      // check and is not read.
      EXPECT_EQ(mapped, static_cast<uint8_t>(code)) << static_cast<uint32_t>(character);
    }
  }
  // The characters take 1, 2 and 3 bytes. Each call moves the pointer past the character it
  // returns, so the order of the calls matters, and after 6 bytes the pointer stands on the
  // terminating zero.
  const char* text = "a\xC3\xA9\xE2\x82\xAC";  // a, e acute, euro sign
  EXPECT_EQ(next_utf8_character(text), U'a');
  EXPECT_EQ(next_utf8_character(text), U'\u00E9');
  EXPECT_EQ(next_utf8_character(text), U'\u20AC');
  EXPECT_EQ(*text, '\0');
}

}  // namespace
}  // namespace vorella
