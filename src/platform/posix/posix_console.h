#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "device/console.h"

namespace vorella {

// The process's standard streams and terminal, for the live program.
class PosixConsole : public Console {
 public:
  // Standard input is the console unless it is a regular file, a pipe or a socket, so that a
  // start from a desktop menu (input from /dev/null) still runs the show.
  bool stdin_is_console() override;
  bool stdout_is_console() override;
  // Whether a read of standard input would return at once (a byte or its end), waiting up to
  // the given time for it.
  bool input_byte_ready(int64_t wait_us) override;
  std::optional<uint8_t> read_input_byte() override;
  void write_output(std::string_view text) override;
  void write_error_line(std::string_view text) override;
  void wait_terminal_key() override;
};

}  // namespace vorella
