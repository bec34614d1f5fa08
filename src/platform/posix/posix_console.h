#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/end_signal.h"

namespace vorella {

// The process's standard streams and terminal, for the live platform.
struct PosixConsole {
  // Standard input is the console unless it is a regular file, a pipe or a socket, so that a
  // start from a desktop menu (input from /dev/null) still runs the show.
  static bool stdin_is_console();
  static bool stdout_is_console();
  // Whether a read of standard input would return at once (a byte or its end), waiting up to
  // the given time for it.
  static bool input_byte_ready(int64_t wait_us);
  static std::optional<uint8_t> read_input_byte();
  static void write_output(std::string_view text);
  static void write_error_line(std::string_view text);
  static void wait_terminal_key();
};

// SIGINT, SIGTERM and SIGHUP end the program through its closing sequence.
void install_end_signals();
// Called last, after the closing sequence: when an end signal ended the program (the status is
// 128 + its number), dies by that signal with its default action, so that the parent sees a
// death by signal. Returns when no end signal ended the program.
void die_by_end_signal(int exit_status);
// A closed output pipe or a file-size limit fails the write (reported as usual) instead of
// killing the program.
void ignore_write_signals();

// Time of day in hundredths since local midnight, and a monotonic clock.
int32_t local_time_hundredths();
int64_t monotonic_clock_us();
void sleep_us(int64_t duration_us);

}  // namespace vorella
