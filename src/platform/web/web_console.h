#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/console.h"
#include "platform/web/web_platform.h"

namespace vorella {

// The page is the console: its output is kept to be shown when the program ends, error lines go
// to the browser's console, and a key on the page answers a wait for a terminal key.
class WebConsole : public Console {
 public:
  explicit WebConsole(WebPlatform& keys) : keys_(keys) {}

  bool stdin_is_console() override { return true; }
  bool stdout_is_console() override { return true; }
  bool input_byte_ready(int64_t) override { return true; }
  std::optional<uint8_t> read_input_byte() override { return std::nullopt; }
  void write_output(std::string_view text) override { text_ += text; }
  void write_error_line(std::string_view text) override;
  void wait_terminal_key() override { keys_.wait_for_fresh_press(); }

  // What the program wrote on its output, and the plain reasons on its error stream.
  const std::string& text() const { return text_; }
  const std::string& error_text() const { return error_text_; }

 private:
  WebPlatform& keys_;
  std::string text_;
  std::string error_text_;
};

}  // namespace vorella
