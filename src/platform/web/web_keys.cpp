#include "platform/web/web_keys.h"

#include <array>
#include <optional>
#include <string>

#include "machine/code_page_437.h"

namespace vorella {

namespace {

using Kind = KeyEvent::Kind;

// PC scan codes of the letters, for Alt+letter.
constexpr std::array<uint8_t, 26> letter_scan_codes = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                       36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                       31, 20, 22, 47, 17, 45, 21, 44};

struct NamedScanCode {
  std::string_view name;
  uint8_t scan_code;
};

// Cursor block and keypad navigation (the browser names keypad keys by what Num Lock makes
// of them).
constexpr std::array<NamedScanCode, 10> navigation_keys = {{
    {"Home", 71},
    {"ArrowUp", 72},
    {"PageUp", 73},
    {"ArrowLeft", 75},
    {"ArrowRight", 77},
    {"End", 79},
    {"ArrowDown", 80},
    {"PageDown", 81},
    {"Insert", 82},
    {"Delete", 83},
}};

KeyEvent character_key(uint8_t character) {
  return {Kind::key, Key{character, 0}};
}
KeyEvent extended(uint8_t scan_code) {
  return {Kind::key, Key{0, scan_code}};
}

// F1 to F12 as 1 to 12.
std::optional<int> function_key_number(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return std::nullopt;
  int number = 0;
  for (const char digit : key.substr(1)) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + (digit - '0');
  }
  if (number < 1 || number > 12 || key[1] == '0') return std::nullopt;
  return number;
}

// The one character that the key value types, or nothing for a key name.
std::optional<char32_t> typed_character(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const std::string text(key);
  const char* next = text.c_str();
  const char32_t character = next_utf8_character(next);
  if (*next != '\0') return std::nullopt;  // more than one character: a name such as "Enter"
  return character;
}

// With Ctrl held, X turns these characters into control codes, which type nothing in the live
// program.
bool ctrl_makes_control_code(char32_t character) {
  return (character >= '@' && character < 0x7F) || character == ' ' ||
         (character >= '2' && character <= '8') || character == '/';
}

}  // namespace

KeyEvent meaning_of_browser_key(const BrowserKeyDown& event) {
  const std::string_view key = event.key;
  if ((key == "Pause" && event.ctrl) || key == "Cancel") return {Kind::ctrl_break};
  if (key == "Enter") return character_key(13);
  if (key == "Escape") return character_key(27);
  if (key == "Backspace") return character_key(8);
  if (key == "Tab") return event.alt ? KeyEvent{} : character_key(9);
  if (const auto number = function_key_number(key)) {
    if (*number == 11) return extended(133);
    if (*number == 12) return extended(134);
    const auto index = static_cast<uint8_t>(*number - 1);
    if (event.alt) return extended(static_cast<uint8_t>(104 + index));
    if (event.ctrl) return extended(static_cast<uint8_t>(94 + index));
    if (event.shift) return extended(static_cast<uint8_t>(84 + index));
    return extended(static_cast<uint8_t>(59 + index));
  }
  for (const NamedScanCode& named : navigation_keys)
    if (key == named.name) return extended(named.scan_code);

  // Every other key name (modifiers, dead keys, keys with no character) is a press alone.
  const auto character = typed_character(key);
  if (!character) return {};
  char32_t lower = *character;
  if (lower >= 'A' && lower <= 'Z') lower += 'a' - 'A';
  if (lower >= 'a' && lower <= 'z') {
    const auto letter = static_cast<size_t>(lower - 'a');
    if (event.alt) return extended(letter_scan_codes[letter]);
    if (event.ctrl) return character_key(static_cast<uint8_t>(letter + 1));
  }
  if (event.ctrl && ctrl_makes_control_code(*character)) return {};
  if (const auto code = cp437_from_unicode(*character)) return character_key(*code);
  return {};
}

bool stops_browser_action(const BrowserKeyDown& event, const KeyEvent& meaning) {
  if (meaning.kind == Kind::ctrl_break || event.key == "F1") return true;
  if (meaning.kind != Kind::key || event.ctrl || event.alt || event.meta) return false;
  return event.key != "F5" && event.key != "F12";
}

}  // namespace vorella
