// Keys read through a real keymap give what the other platforms give for the same keys.
#include "platform/wayland/wayland_keys.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace vorella {
namespace {

using Kind = KeyEvent::Kind;

// Keycodes in an evdev keymap are the kernel's key codes plus 8, so a KEY_ constant needs this
// added before it goes to xkb: KEY_K is 37 and becomes 45.
constexpr uint32_t evdev_offset = 8;

// A typed character has scan code 0 and an extended key has character 0, so key(13) is Enter while
// extended(72) is Up.
KeyEvent key(uint8_t character) {
  return {Kind::key, Key{character, 0}};
}
KeyEvent extended(uint8_t scan_code) {
  return {Kind::key, Key{0, scan_code}};
}

// A keymap as a compositor would send it, compiled from the layout's name.
class Keymap {
 public:
  // context_ is ready here because its member initialiser runs before this body.
  explicit Keymap(const char* layout) {
    const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
    // A layout that does not compile leaves this null, and the tests assert compiled() before they
    // press a key, as a state cannot be made without a keymap.
    keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  }
  // Gives back the one reference held on each object; xkb ignores a null keymap, so this also
  // works after a failed compile.
  ~Keymap() {
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
  }
  bool compiled() const { return keymap_ != nullptr; }

  // The key pressed with the others held (pressed first, in order) and the locks toggled.
  KeyEvent press(uint32_t code, std::initializer_list<uint32_t> held,
                 std::initializer_list<uint32_t> locks = {}) const {
    // Each press starts from a fresh state, so modifiers and locks from one row cannot leak into
    // the next.
    xkb_state* state = xkb_state_new(keymap_);
    // A lock key goes down and up again, because its lock stays on after the release. With Num
    // Lock toggled this way, keypad 8 gives the digit and not Up.
    for (uint32_t lock : locks) {
      xkb_state_update_key(state, lock + evdev_offset, XKB_KEY_DOWN);
      xkb_state_update_key(state, lock + evdev_offset, XKB_KEY_UP);
    }
    // Held keys only go down: releasing them would clear their modifiers before the key is read.
    for (uint32_t modifier : held)
      xkb_state_update_key(state, modifier + evdev_offset, XKB_KEY_DOWN);
    // Only the locks and held keys have been fed to the state at this point, not the pressed key
    // itself. In the row for Shift alone, Shift is therefore not yet active when it is read.
    const KeyEvent meaning = meaning_of_wayland_key(read_key_down(state, code + evdev_offset));
    xkb_state_unref(state);
    return meaning;
  }

 private:
  xkb_context* context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap_ = nullptr;
};

TEST(WaylandKeys, TheSameKeysAsTheOtherPlatforms) {
  const Keymap us("us");
  ASSERT_TRUE(us.compiled());
  struct Case {
    const char* what;
    uint32_t code;
    std::initializer_list<uint32_t> held;
    std::initializer_list<uint32_t> locks;
    KeyEvent expected;
  };
  // An expected {} is a default KeyEvent, for a press that gives no key. The Ctrl rows differ by
  // what xkb makes of them: Ctrl+2, Ctrl+[ and Ctrl+space become control codes and give nothing,
  // while Ctrl+1 and Ctrl+- have no control code and stay the plain characters. Letters are the
  // exception, with Ctrl+a giving 1, and Shift held as well changes nothing: Ctrl+Shift+z is 26.
  const Case cases[] = {
      {"k", KEY_K, {}, {}, key('k')},
      {"Shift+k", KEY_K, {KEY_LEFTSHIFT}, {}, key('K')},
      {"Caps Lock k", KEY_K, {}, {KEY_CAPSLOCK}, key('K')},
      {"space", KEY_SPACE, {}, {}, key(' ')},
      {"Shift+1", KEY_1, {KEY_LEFTSHIFT}, {}, key('!')},
      {"Enter", KEY_ENTER, {}, {}, key(13)},
      {"keypad Enter", KEY_KPENTER, {}, {KEY_NUMLOCK}, key(13)},
      {"Esc", KEY_ESC, {}, {}, key(27)},
      {"Backspace", KEY_BACKSPACE, {}, {}, key(8)},
      {"Tab", KEY_TAB, {}, {}, key(9)},
      {"Shift+Tab", KEY_TAB, {KEY_LEFTSHIFT}, {}, key(9)},
      {"Alt+Tab", KEY_TAB, {KEY_LEFTALT}, {}, {}},
      {"F1", KEY_F1, {}, {}, extended(59)},
      {"F10", KEY_F10, {}, {}, extended(68)},
      {"Shift+F1", KEY_F1, {KEY_LEFTSHIFT}, {}, extended(84)},
      {"Ctrl+F10", KEY_F10, {KEY_RIGHTCTRL}, {}, extended(103)},
      {"Alt+F1", KEY_F1, {KEY_LEFTALT}, {}, extended(104)},
      {"Shift+F11", KEY_F11, {KEY_LEFTSHIFT}, {}, extended(133)},
      {"F12", KEY_F12, {}, {}, extended(134)},
      {"Home", KEY_HOME, {}, {}, extended(71)},
      {"Up", KEY_UP, {}, {}, extended(72)},
      {"Page Up", KEY_PAGEUP, {}, {}, extended(73)},
      {"Left", KEY_LEFT, {}, {}, extended(75)},
      {"Right", KEY_RIGHT, {}, {}, extended(77)},
      {"End", KEY_END, {}, {}, extended(79)},
      {"Down", KEY_DOWN, {}, {}, extended(80)},
      {"Page Down", KEY_PAGEDOWN, {}, {}, extended(81)},
      {"Insert", KEY_INSERT, {}, {}, extended(82)},
      {"Delete", KEY_DELETE, {}, {}, extended(83)},
      // The keypad: navigation while Num Lock is off, its digits while it is on.
      {"keypad 8", KEY_KP8, {}, {}, extended(72)},
      {"keypad .", KEY_KPDOT, {}, {}, extended(83)},
      {"Num Lock keypad 8", KEY_KP8, {}, {KEY_NUMLOCK}, key('8')},
      {"keypad 5", KEY_KP5, {}, {}, {}},
      // Ctrl and Alt with letters; Ctrl with what the keymap turns into control codes.
      {"Ctrl+a", KEY_A, {KEY_LEFTCTRL}, {}, key(1)},
      {"Ctrl+Shift+z", KEY_Z, {KEY_RIGHTCTRL, KEY_LEFTSHIFT}, {}, key(26)},
      {"Alt+k", KEY_K, {KEY_LEFTALT}, {}, extended(37)},
      {"right Alt+q", KEY_Q, {KEY_RIGHTALT}, {}, extended(16)},
      {"Ctrl+1", KEY_1, {KEY_LEFTCTRL}, {}, key('1')},
      {"Ctrl+2", KEY_2, {KEY_LEFTCTRL}, {}, {}},
      {"Ctrl+[", KEY_LEFTBRACE, {KEY_LEFTCTRL}, {}, {}},
      {"Ctrl+space", KEY_SPACE, {KEY_LEFTCTRL}, {}, {}},
      {"Ctrl+-", KEY_MINUS, {KEY_LEFTCTRL}, {}, key('-')},
      {"Alt+1", KEY_1, {KEY_LEFTALT}, {}, key('1')},
      // Keys alone.
      {"Shift", KEY_LEFTSHIFT, {}, {}, {}},
      {"Ctrl", KEY_RIGHTCTRL, {}, {}, {}},
      {"Alt", KEY_LEFTALT, {}, {}, {}},
      {"Caps Lock", KEY_CAPSLOCK, {}, {}, {}},
      {"Meta", KEY_LEFTMETA, {}, {}, {}},
      {"Pause", KEY_PAUSE, {}, {}, {}},
      {"Print", KEY_SYSRQ, {}, {}, {}},
      {"F13", KEY_F13, {}, {}, {}},
      // Ctrl+Break.
      {"Ctrl+Pause", KEY_PAUSE, {KEY_LEFTCTRL}, {}, {Kind::ctrl_break}},
  };
  for (const Case& c : cases) EXPECT_EQ(us.press(c.code, c.held, c.locks), c.expected) << c.what;
}

TEST(WaylandKeys, CharactersComeFromTheCompositorsLayout) {
  const Keymap german("de");
  ASSERT_TRUE(german.compiled());
  // KEY_ names follow the positions of a US keyboard. The German layout has y where KEY_Z is, so
  // the result shows that the character comes from the keymap and not from the key's name.
  EXPECT_EQ(german.press(KEY_Z, {}), key('y'));
  EXPECT_EQ(german.press(KEY_SEMICOLON, {}), key(148));        // o umlaut, in code page 437
  EXPECT_EQ(german.press(KEY_E, {KEY_RIGHTALT}), KeyEvent{});  // AltGr: the euro, not in 437
  EXPECT_EQ(german.press(KEY_EQUAL, {}), KeyEvent{});          // a dead key types nothing
}

}  // namespace
}  // namespace vorella
