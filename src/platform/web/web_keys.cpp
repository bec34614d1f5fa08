#include "platform/web/web_keys.h"

#include <optional>
#include <string>

#include "machine/code_page_437.h"
#include "machine/pc_keys.h"

namespace vorella {

namespace {

using Kind = KeyEvent::Kind;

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
  const HeldModifiers held{event.shift, event.ctrl, event.alt};
  // The browser names its keys by the platform-neutral names (the keypad's by what Num Lock
  // makes of them).
  if (const auto key = pc_key_named(event.key)) return pc_key_event(*key, held);

  // Every other key name (dead keys, keys with no character) is a press alone.
  const auto character = typed_character(event.key);
  if (!character) return {};
  if (const auto letter = pc_letter_event(*character, held)) return *letter;
  if (event.ctrl && ctrl_makes_control_code(*character)) return {};
  if (const auto code = cp437_from_unicode(*character)) return {Kind::key, Key{*code, 0}};
  return {};
}

bool stops_browser_action(const BrowserKeyDown& event, const KeyEvent& meaning) {
  if (meaning.kind == Kind::ctrl_break || event.key == "F1") return true;
  if (meaning.kind != Kind::key || event.ctrl || event.alt || event.meta) return false;
  return event.key != "F5" && event.key != "F12";
}

}  // namespace vorella
