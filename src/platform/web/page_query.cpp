/*
 * Cuts a query at each "&" and then at the first "=", decodes both halves and keeps the pairs in
 * order for value() to search.
 */
#include "platform/web/page_query.h"

namespace vorella {

namespace {

int hex_digit(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decoded(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      bytes += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
               hex_digit(text[i + 2]) >= 0) {
      // Two hex digits make one byte: "%0D" gives 0 * 16 + 13 = 13.
      bytes += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];  // a lone "%" stands for itself
    }
  }
  return bytes;
}

PageQuery::PageQuery(std::string_view query) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  while (!query.empty()) {
    // Cut before decoding, so that an encoded "%26" stays inside its value.
    const size_t end = query.find('&');
    const std::string_view parameter = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    // With no "?" part, page_query_text starts with "&", which gives an empty piece here.
    if (parameter.empty()) continue;
    const size_t equals = parameter.find('=');
    const std::string_view name = parameter.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : parameter.substr(equals + 1);
    parameters_.emplace_back(percent_decoded(name), percent_decoded(value));
  }
}

std::optional<std::string> PageQuery::value(std::string_view name) const {
  // The search runs to the end, so a later pair replaces an earlier one: after "#" wins over
  // before it.
  std::optional<std::string> found;
  for (const auto& [parameter, value] : parameters_)
    if (parameter == name) found = value;
  return found;
}

}  // namespace vorella
