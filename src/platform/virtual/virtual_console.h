#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"
#include "device/console.h"

namespace vorella {

// The headless console: scripted standard input, output and error lines kept in memory. Its
// waits for input pass on the virtual clock it is given.
class VirtualConsole : public Console {
 public:
  explicit VirtualConsole(int64_t& clock_us) : clock_us_(clock_us) {}

  // Standard input: when not the console, the bytes of this reader as they are taken, then
  // filler bytes, then the end. The first input_idle_checks looks for a byte find none yet (a
  // writer that has not written).
  bool input_is_console = false;
  int64_t input_idle_checks = 0;
  bool output_is_console = false;
  ByteReader input_bytes;
  int64_t filler_bytes = 0;

  // What the program wrote.
  std::string output;
  std::vector<std::string> error_lines;
  int terminal_key_waits = 0;

  bool stdin_is_console() override { return input_is_console; }
  bool stdout_is_console() override { return output_is_console; }
  bool input_byte_ready(int64_t wait_us) override;
  std::optional<uint8_t> read_input_byte() override;
  void write_output(std::string_view text) override { output += text; }
  void write_error_line(std::string_view text) override { error_lines.emplace_back(text); }
  void wait_terminal_key() override { ++terminal_key_waits; }

 private:
  int64_t& clock_us_;
};

}  // namespace vorella
