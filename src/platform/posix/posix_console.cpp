#include "platform/posix/posix_console.h"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "base/end_signal.h"

namespace vorella {

namespace {

// Gives up on an end signal: a reader that takes nothing must not hold the program.
void write_fully(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR && pending_end_signal() == 0) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

// Whether standard input has a byte or its end to give, waiting up to the given time; a signal
// ends the wait early.
bool poll_input(int64_t wait_us) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = ::poll(&input, 1, static_cast<int>((wait_us + 999) / 1000));
  // An error or hang-up is ready too: the read then tells the end of the input.
  return ready > 0 && input.revents != 0;
}

}  // namespace

bool PosixConsole::stdin_is_console() {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) return false;
  return !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

bool PosixConsole::stdout_is_console() {
  return ::isatty(STDOUT_FILENO) == 1;
}

bool PosixConsole::input_byte_ready(int64_t wait_us) {
  const bool ready = poll_input(wait_us);
  end_if_signalled();
  return ready;
}

std::optional<uint8_t> PosixConsole::read_input_byte() {
  for (;;) {
    uint8_t byte = 0;
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) {
      end_if_signalled();
      continue;
    }
    return std::nullopt;
  }
}

void PosixConsole::write_output(std::string_view text) {
  write_fully(STDOUT_FILENO, text);
}

void PosixConsole::write_error_line(std::string_view text) {
  write_fully(STDERR_FILENO, text);
  write_fully(STDERR_FILENO, "\n");
}

void PosixConsole::wait_terminal_key() {
  if (::isatty(STDIN_FILENO) != 1) return;
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  // Short waits, so that an end signal that came just before one is still seen.
  while (pending_end_signal() == 0) {
    if (!poll_input(50'000)) continue;
    uint8_t byte = 0;
    if (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) continue;
    // An extended key leaves more bytes; they go with the key.
    ::usleep(20'000);
    break;
  }
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  end_if_signalled();
}

}  // namespace vorella
