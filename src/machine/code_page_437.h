#pragma once

#include <cstdint>
#include <optional>

namespace vorella {

// The code page 437 code of a Unicode character, or nothing when the code page lacks it.
std::optional<uint8_t> cp437_from_unicode(char32_t character);

// Decodes one UTF-8 character from the text of a key event; advances the pointer.
char32_t next_utf8_character(const char*& text);

}  // namespace vorella
