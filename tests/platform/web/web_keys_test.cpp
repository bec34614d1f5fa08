// The browser's keys give what the live program gives for the same keys.
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include "platform/sdl/sdl_keys.h"

namespace vorella {
namespace {

using Kind = KeyEvent::Kind;

// What the live program queues for a key-down event and the text input that SDL sends after it
// (none where the text is null).
KeyEvent live_meaning(SDL_Keycode code, Uint16 mods, const char* text) {
  // Zeroed first, so that the keycode and modifiers alone decide the meaning.
  SDL_KeyboardEvent event{};
  event.type = SDL_KEYDOWN;
  event.state = SDL_PRESSED;
  event.keysym.sym = code;
  event.keysym.mod = mods;
  const SdlKeyDown key_down = meaning_of_key_down(event);
  // The key-down's own event stands when it is already complete or when no text comes. Enter shows
  // the first case: its row has the text "\r", but the key-down already gave 13, so the text is
  // not used and the key is not counted twice. The null check also keeps a null pointer from the
  // decoder below.
  if (!key_down.text_follows || text == nullptr) return key_down.event;
  const char* next = text;
  // The decoder moves the pointer it is given and only the first character is used. The bytes C3
  // A9 give U+00E9, which is 130 in code page 437.
  const auto code_page = cp437_from_unicode(next_utf8_character(next));
  // A character without a code, such as the euro sign, gives a default event, just as a press
  // without a key does.
  return code_page ? KeyEvent{Kind::key, Key{*code_page, 0}} : KeyEvent{};
}

// The unused half of a Key must be 0, since whole events are compared: key(9) is Tab and
// extended(59) is F1.
KeyEvent key(uint8_t character) {
  return {Kind::key, Key{character, 0}};
}
KeyEvent extended(uint8_t scan_code) {
  return {Kind::key, Key{0, scan_code}};
}

TEST(WebKeys, TheSameKeysAsTheLiveProgram) {
  constexpr Uint16 none = KMOD_NONE;
  struct Case {
    SDL_Keycode code;
    Uint16 mods;
    const char* sdl_text;  // what SDL's text input gives after the key-down (X's translation)
    // After the key's name come flags for Shift, Ctrl and Alt, in that order, and those left out
    // are false: {"F10", false, true} is Ctrl+F10.
    BrowserKeyDown browser;
    KeyEvent expected;
  };
  // Each row describes one press twice, as SDL sees it and as the browser does, so both halves
  // must be changed together. Caps Lock, Num Lock and AltGr have no flag on the browser's side;
  // they show only in the key's name, as "K", "8" or the euro sign. Where Ctrl and Alt are both
  // held with F1, Alt decides: the code is 104, the same as for Alt alone.
  const Case cases[] = {
      {SDLK_k, none, "k", {"k"}, key('k')},
      {SDLK_k, KMOD_LSHIFT, "K", {"K", true}, key('K')},
      {SDLK_k, KMOD_CAPS, "K", {"K"}, key('K')},
      {SDLK_r, none, "r", {"r"}, key('r')},
      {SDLK_SPACE, none, " ", {" "}, key(' ')},
      {SDLK_1, KMOD_LSHIFT, "!", {"!", true}, key('!')},
      {SDLK_e, none, "\xC3\xA9", {"\xC3\xA9"}, key(130)},         // a layout's e acute
      {SDLK_e, KMOD_MODE, "\xE2\x82\xAC", {"\xE2\x82\xAC"}, {}},  // AltGr: the euro, not in 437
      {SDLK_RETURN, none, "\r", {"Enter"}, key(13)},
      {SDLK_KP_ENTER, KMOD_NUM, "\r", {"Enter"}, key(13)},
      {SDLK_ESCAPE, none, nullptr, {"Escape"}, key(27)},
      {SDLK_BACKSPACE, none, nullptr, {"Backspace"}, key(8)},
      {SDLK_TAB, none, nullptr, {"Tab"}, key(9)},
      {SDLK_TAB, KMOD_LALT, nullptr, {"Tab", false, false, true}, {}},
      {SDLK_F1, none, nullptr, {"F1"}, extended(59)},
      {SDLK_F10, none, nullptr, {"F10"}, extended(68)},
      {SDLK_F1, KMOD_LSHIFT, nullptr, {"F1", true}, extended(84)},
      {SDLK_F10, KMOD_RCTRL, nullptr, {"F10", false, true}, extended(103)},
      {SDLK_F1, KMOD_LALT, nullptr, {"F1", false, false, true}, extended(104)},
      {SDLK_F1, KMOD_LALT | KMOD_LCTRL, nullptr, {"F1", false, true, true}, extended(104)},
      {SDLK_F11, KMOD_LSHIFT, nullptr, {"F11", true}, extended(133)},
      {SDLK_F12, none, nullptr, {"F12"}, extended(134)},
      {SDLK_F13, none, nullptr, {"F13"}, {}},
      {SDLK_HOME, none, nullptr, {"Home"}, extended(71)},
      {SDLK_UP, none, nullptr, {"ArrowUp"}, extended(72)},
      {SDLK_PAGEUP, none, nullptr, {"PageUp"}, extended(73)},
      {SDLK_LEFT, none, nullptr, {"ArrowLeft"}, extended(75)},
      {SDLK_RIGHT, none, nullptr, {"ArrowRight"}, extended(77)},
      {SDLK_END, none, nullptr, {"End"}, extended(79)},
      {SDLK_DOWN, none, nullptr, {"ArrowDown"}, extended(80)},
      {SDLK_PAGEDOWN, none, nullptr, {"PageDown"}, extended(81)},
      {SDLK_INSERT, none, nullptr, {"Insert"}, extended(82)},
      {SDLK_DELETE, none, nullptr, {"Delete"}, extended(83)},
      // The keypad: the browser names its keys by what Num Lock makes of them.
      {SDLK_KP_8, none, nullptr, {"ArrowUp"}, extended(72)},
      {SDLK_KP_PERIOD, none, nullptr, {"Delete"}, extended(83)},
      {SDLK_KP_8, KMOD_NUM, "8", {"8"}, key('8')},
      {SDLK_KP_5, none, nullptr, {"Clear"}, {}},
      // Ctrl and Alt with letters; Ctrl with what X turns into control codes.
      {SDLK_a, KMOD_LCTRL, nullptr, {"a", false, true}, key(1)},
      {SDLK_z, KMOD_RCTRL | KMOD_LSHIFT, nullptr, {"Z", true, true}, key(26)},
      {SDLK_k, KMOD_LALT, nullptr, {"k", false, false, true}, extended(37)},
      {SDLK_q, KMOD_RALT, nullptr, {"q", false, false, true}, extended(16)},
      {SDLK_1, KMOD_LCTRL, "1", {"1", false, true}, key('1')},
      {SDLK_2, KMOD_LCTRL, nullptr, {"2", false, true}, {}},
      {SDLK_LEFTBRACKET, KMOD_LCTRL, nullptr, {"[", false, true}, {}},
      {SDLK_SPACE, KMOD_LCTRL, nullptr, {" ", false, true}, {}},
      {SDLK_MINUS, KMOD_LCTRL, "-", {"-", false, true}, key('-')},
      {SDLK_1, KMOD_LALT, "1", {"1", false, false, true}, key('1')},
      // Keys alone.
      {SDLK_LSHIFT, KMOD_LSHIFT, nullptr, {"Shift", true}, {}},
      {SDLK_RCTRL, KMOD_RCTRL, nullptr, {"Control", false, true}, {}},
      {SDLK_LALT, KMOD_LALT, nullptr, {"Alt", false, false, true}, {}},
      {SDLK_CAPSLOCK, none, nullptr, {"CapsLock"}, {}},
      {SDLK_LGUI, KMOD_LGUI, nullptr, {"Meta"}, {}},
      {SDLK_MODE, KMOD_MODE, nullptr, {"AltGraph"}, {}},
      {SDLK_PAUSE, none, nullptr, {"Pause"}, {}},
      {SDLK_PRINTSCREEN, none, nullptr, {"PrintScreen"}, {}},
      {SDLK_UNKNOWN, none, nullptr, {"Dead"}, {}},
      // Ctrl+Break.
      {SDLK_PAUSE, KMOD_LCTRL, nullptr, {"Pause", false, true}, {Kind::ctrl_break}},
      {SDLK_CANCEL, KMOD_LCTRL, nullptr, {"Cancel", false, true}, {Kind::ctrl_break}},
  };
  for (const Case& c : cases) {
    const KeyEvent browser = meaning_of_browser_key(c.browser);
    // Both comparisons are needed. The first holds the browser's result to the written-out key, so
    // the two paths cannot be wrong in the same way unnoticed; the second runs the SDL path on the
    // same press, so a change to either side alone shows up here.
    EXPECT_EQ(browser, c.expected) << c.browser.key;
    EXPECT_EQ(browser, live_meaning(c.code, c.mods, c.sdl_text)) << c.browser.key;
  }
}

TEST(WebKeys, TheBrowserKeepsItsShortcutsButNotTheShowsKeys) {
  // The flag says whether the page keeps the browser from acting on the key. Having a meaning is
  // not enough: F12 gives scan code 134 in the table above, yet it is left to the browser. The
  // modifiers count too, as the left arrow with Alt is left alone while the down arrow without it
  // is stopped. Shift alone and the euro sign, which give no key, are also left to the browser.
  const std::pair<BrowserKeyDown, bool> cases[] = {
      {{"F1"}, true},
      {{"F1", false, true}, true},
      {{"Escape"}, true},
      {{"Enter"}, true},
      {{"k"}, true},
      {{"K", true}, true},
      {{" "}, true},
      {{"ArrowDown"}, true},
      {{"F11"}, true},
      {{"Pause", false, true}, true},
      {{"F5"}, false},
      {{"F12"}, false},
      {{"r", false, true}, false},
      {{"ArrowLeft", false, false, true}, false},
      {{"l", false, false, false, true}, false},
      {{"Shift", true}, false},
      {{"\xE2\x82\xAC"}, false},
  };
  // The decision takes both the raw event and its meaning, so the meaning is worked out from the
  // same event here and the two always belong together.
  for (const auto& [event, stopped] : cases)
    EXPECT_EQ(stops_browser_action(event, meaning_of_browser_key(event)), stopped) << event.key;
}

}  // namespace
}  // namespace vorella
