// The PC key table on its own; tests/platform/web/web_keys_test.cpp holds two platforms' names
// for the same keys against each other.
#include "machine/pc_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace vorella {
namespace {

using Kind = KeyEvent::Kind;

// Builds the event of a key that has no character: the first byte is 0 and the scan code follows
// in the second.
KeyEvent extended(uint8_t scan_code) {
  return {Kind::key, Key{0, scan_code}};
}

// The set catches two names that lead to the same key, since a second insert of one value fails.
// Modifier names are held apart, as they all share a single value.
TEST(PcKeys, EveryKeyButTheModifiersHasOneNeutralName) {
  std::set<PcKey> named;
  for (const char* name :
       {"Enter", "Escape",    "Backspace", "Tab",     "F1",     "F2",        "F3",
        "F4",    "F5",        "F6",        "F7",      "F8",     "F9",        "F10",
        "F11",   "F12",       "Home",      "ArrowUp", "PageUp", "ArrowLeft", "ArrowRight",
        "End",   "ArrowDown", "PageDown",  "Insert",  "Delete", "Pause",     "Cancel"}) {
    const auto key = pc_key_named(name);
    ASSERT_TRUE(key) << name;
    EXPECT_NE(*key, PcKey::modifier) << name;
    EXPECT_TRUE(named.insert(*key).second) << name << " names a key named before";
  }
  // The 28 names above must match the numeric value of modifier, so a key placed before it in the
  // enum without a name here fails.
  EXPECT_EQ(named.size(), static_cast<size_t>(PcKey::modifier));
  for (const char* name :
       {"Shift", "Control", "Alt", "AltGraph", "CapsLock", "NumLock", "ScrollLock", "Meta"})
    EXPECT_EQ(pc_key_named(name), PcKey::modifier) << name;
  // Names are matched exactly: case counts, F numbers run from 1 to 12 and take no leading zero,
  // and a plain character is no name.
  for (const char* name : {"", "enter", "F13", "F0", "F01", "Clear", "Dead", "k", "Up"})
    EXPECT_EQ(pc_key_named(name), std::nullopt) << name;
}

// Alt outranks Ctrl and Ctrl outranks none: F1 with both gives 104, the Alt code, while F2 with
// Ctrl gives 95. F11 and F12 keep 133 and 134 whatever is held here, as Home keeps 71.
TEST(PcKeys, WhatModifiersMakeOfAKey) {
  constexpr HeldModifiers none{}, shift{true}, ctrl{false, true}, alt{false, false, true};
  constexpr HeldModifiers ctrl_alt{false, true, true}, all{true, true, true};
  const std::tuple<PcKey, HeldModifiers, KeyEvent> cases[] = {
      {PcKey::f1, none, extended(59)},
      {PcKey::f10, shift, extended(93)},
      {PcKey::f2, ctrl, extended(95)},
      {PcKey::f3, alt, extended(106)},
      {PcKey::f1, ctrl_alt, extended(104)},
      {PcKey::f11, all, extended(133)},
      {PcKey::f12, ctrl, extended(134)},
      {PcKey::home, all, extended(71)},
      {PcKey::delete_key, none, extended(83)},
      {PcKey::tab, none, {Kind::key, Key{9, 0}}},
      {PcKey::tab, alt, {}},
      {PcKey::enter, all, {Kind::key, Key{13, 0}}},
      {PcKey::pause, none, {}},
      {PcKey::pause, ctrl, {Kind::ctrl_break}},
      {PcKey::cancel, none, {Kind::ctrl_break}},
      {PcKey::modifier, ctrl, {}},
  };
  for (const auto& [key, held, expected] : cases)
    EXPECT_EQ(pc_key_event(key, held), expected) << static_cast<int>(key);
}

// Alt gives the letter's scan code and wins over Ctrl, which gives its place in the alphabet, so c
// is 3 and Z is 26. Case makes no difference. No value comes back without either modifier or for
// anything but an unaccented Latin letter.
TEST(PcKeys, LettersWithAltOrCtrl) {
  constexpr HeldModifiers ctrl{false, true}, alt{false, false, true}, both{false, true, true};
  EXPECT_EQ(pc_letter_event('a', alt), extended(30));
  EXPECT_EQ(pc_letter_event('M', alt), extended(50));
  EXPECT_EQ(pc_letter_event('z', both), extended(44));
  EXPECT_EQ(pc_letter_event('c', ctrl), (KeyEvent{Kind::key, Key{3, 0}}));
  EXPECT_EQ(pc_letter_event('Z', ctrl), (KeyEvent{Kind::key, Key{26, 0}}));
  EXPECT_EQ(pc_letter_event('k', {}), std::nullopt);
  EXPECT_EQ(pc_letter_event('1', alt), std::nullopt);
  EXPECT_EQ(pc_letter_event(U'\u00E9', ctrl), std::nullopt);
}

}  // namespace
}  // namespace vorella
