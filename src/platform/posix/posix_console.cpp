#include "platform/posix/posix_console.h"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "base/run_error.h"

namespace vorella {

namespace {

void on_end_signal(int signal_number) {
  record_end_signal(signal_number);
}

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

void install_end_signals() {
  struct sigaction action {};
  action.sa_handler = on_end_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocking read returns to see the signal
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

void ignore_write_signals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void die_by_end_signal(int exit_status) {
  const int signal_number = pending_end_signal();
  if (signal_number == 0 || exit_status != 128 + signal_number) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  ::raise(signal_number);
}

int32_t local_time_hundredths() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in the day
  return ((local.tm_hour * 60 + local.tm_min) * 60 + second) * 100 +
         static_cast<int32_t>(now.tv_nsec / 10'000'000);
}

int64_t monotonic_clock_us() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

void sleep_us(int64_t duration_us) {
  if (duration_us <= 0) return;
  timespec pause{static_cast<time_t>(duration_us / 1'000'000),
                 static_cast<long>((duration_us % 1'000'000) * 1000)};
  ::nanosleep(&pause, nullptr);
}

}  // namespace vorella
