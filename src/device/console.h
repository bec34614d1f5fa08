#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorella {

// The program's console streams: standard input and output and the error lines. The live
// program's are the process's own; tests and the renderer keep them in memory.
class Console {
 public:
  virtual ~Console() = default;

  virtual bool stdin_is_console() = 0;
  virtual bool stdout_is_console() = 0;
  // Whether read_input_byte would return at once, waiting up to the given time: a pipe whose
  // writer has not written yet is not ready.
  virtual bool input_byte_ready(int64_t wait_us) = 0;
  virtual std::optional<uint8_t> read_input_byte() = 0;  // nullopt: no byte left
  virtual void write_output(std::string_view text) = 0;
  virtual void write_error_line(std::string_view text) = 0;
  // Drops type-ahead and waits for one key on the terminal, without echo.
  virtual void wait_terminal_key() = 0;
};

}  // namespace vorella
