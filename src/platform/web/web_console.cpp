/*
 * Sends error lines to the browser's console and keeps them for error_text().
 */
#include "platform/web/web_console.h"

#include <emscripten.h>

namespace vorella {

namespace {

// clang-format off
EM_JS(void, page_warn, (const char* text), { console.warn(UTF8ToString(text)); });
// clang-format on

}  // namespace

void WebConsole::write_error_line(std::string_view text) {
  // The copy adds the ending null that UTF8ToString reads up to.
  page_warn(std::string(text).c_str());
  error_text_.append(text).append("\n");
}

}  // namespace vorella
