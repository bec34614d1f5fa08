/*
 * Translates keys into what a PC keyboard would deliver: a character code, an extended scan code,
 * a bare press or a break. A caller that has a key name looks it up in the table first, then
 * passes the key it finds on with the held modifiers. Letters go through a function of their own,
 * which declines those that type themselves. No state is kept, so an answer depends on the
 * arguments alone.
 */
#include "machine/pc_keys.h"

#include <array>

namespace vorella {

namespace {

using Kind = KeyEvent::Kind;

// PC scan codes of the letters, for Alt+letter.
constexpr std::array<uint8_t, 26> letter_scan_codes = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                       36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                       31, 20, 22, 47, 17, 45, 21, 44};

// Home to Delete, in the order of PcKey.
constexpr std::array<uint8_t, 10> navigation_scan_codes = {71, 72, 73, 75, 77, 79, 80, 81, 82, 83};

struct NamedKey {
  std::string_view name;
  PcKey key;
};

// The size is spelt out and must change with the rows: one row too few would leave a blank entry
// that stands for enter.
constexpr std::array<NamedKey, 36> named_keys = {{
    {"Enter", PcKey::enter},
    {"Escape", PcKey::escape},
    {"Backspace", PcKey::backspace},
    {"Tab", PcKey::tab},
    {"F1", PcKey::f1},
    {"F2", PcKey::f2},
    {"F3", PcKey::f3},
    {"F4", PcKey::f4},
    {"F5", PcKey::f5},
    {"F6", PcKey::f6},
    {"F7", PcKey::f7},
    {"F8", PcKey::f8},
    {"F9", PcKey::f9},
    {"F10", PcKey::f10},
    {"F11", PcKey::f11},
    {"F12", PcKey::f12},
    {"Home", PcKey::home},
    {"ArrowUp", PcKey::up},
    {"PageUp", PcKey::page_up},
    {"ArrowLeft", PcKey::left},
    {"ArrowRight", PcKey::right},
    {"End", PcKey::end},
    {"ArrowDown", PcKey::down},
    {"PageDown", PcKey::page_down},
    {"Insert", PcKey::insert},
    {"Delete", PcKey::delete_key},
    {"Pause", PcKey::pause},
    {"Cancel", PcKey::cancel},
    {"Shift", PcKey::modifier},
    {"Control", PcKey::modifier},
    {"Alt", PcKey::modifier},
    {"AltGraph", PcKey::modifier},
    {"CapsLock", PcKey::modifier},
    {"NumLock", PcKey::modifier},
    {"ScrollLock", PcKey::modifier},
    {"Meta", PcKey::modifier},
}};

KeyEvent character_key(uint8_t character) {
  return {Kind::key, Key{character, 0}};
}
KeyEvent extended(uint8_t scan_code) {
  return {Kind::key, Key{0, scan_code}};
}

uint8_t offset(PcKey key, PcKey first) {
  return static_cast<uint8_t>(static_cast<int>(key) - static_cast<int>(first));
}

}  // namespace

KeyEvent pc_key_event(PcKey key, HeldModifiers held) {
  switch (key) {
    case PcKey::enter:
      return character_key(13);
    case PcKey::escape:
      return character_key(27);
    case PcKey::backspace:
      return character_key(8);
    case PcKey::tab:
      return held.alt ? KeyEvent{} : character_key(9);
    case PcKey::f11:
      return extended(133);
    case PcKey::f12:
      return extended(134);
    case PcKey::pause:
      return held.ctrl ? KeyEvent{Kind::ctrl_break} : KeyEvent{};
    case PcKey::cancel:
      return {Kind::ctrl_break};
    case PcKey::modifier:
      return {};
    default:
      break;
  }
  // Alt wins over Ctrl, and Ctrl over Shift. F3 has index 2: 61 plain, 86 with Shift, 96 with
  // Ctrl, 106 with Alt.
  if (key >= PcKey::f1 && key <= PcKey::f10) {
    const uint8_t index = offset(key, PcKey::f1);
    if (held.alt) return extended(static_cast<uint8_t>(104 + index));
    if (held.ctrl) return extended(static_cast<uint8_t>(94 + index));
    if (held.shift) return extended(static_cast<uint8_t>(84 + index));
    return extended(static_cast<uint8_t>(59 + index));
  }
  // Just home to delete_key get this far. A new enumerator needs a case above, or it would index
  // past the table. For down the offset is 6, which gives 80.
  return extended(navigation_scan_codes[offset(key, PcKey::home)]);
}

std::optional<KeyEvent> pc_letter_event(char32_t letter, HeldModifiers held) {
  if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
  if (letter < 'a' || letter > 'z') return std::nullopt;
  const auto index = static_cast<size_t>(letter - 'a');
  // Alt is tested first, so Ctrl+Alt+C gives scan code 46, not control code 3.
  if (held.alt) return extended(letter_scan_codes[index]);
  if (held.ctrl) return character_key(static_cast<uint8_t>(index + 1));
  return std::nullopt;
}

std::optional<PcKey> pc_key_named(std::string_view name) {
  for (const NamedKey& named : named_keys)
    if (name == named.name) return named.key;
  return std::nullopt;
}

}  // namespace vorella
