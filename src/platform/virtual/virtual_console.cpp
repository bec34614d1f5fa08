/*
 * Plays scripted standard input: looks for a byte find none and move the borrowed clock by the
 * whole wait until the idle checks run out, while reads drain the reader, then zero filler bytes,
 * then report the end.
 */
#include "platform/virtual/virtual_console.h"

namespace vorella {

bool VirtualConsole::input_byte_ready(int64_t wait_us) {
  if (input_idle_checks == 0) return true;
  --input_idle_checks;
  clock_us_ += wait_us;
  return false;
}

std::optional<uint8_t> VirtualConsole::read_input_byte() {
  if (input_bytes) {
    const int byte = input_bytes();
    if (byte >= 0) return static_cast<uint8_t>(byte);
    // Dropping the spent reader keeps later reads from calling it past its end.
    input_bytes = nullptr;
  }
  if (filler_bytes > 0) {
    --filler_bytes;
    return 0;
  }
  return std::nullopt;
}

}  // namespace vorella
