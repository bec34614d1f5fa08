#include "platform/posix/posix_signals.h"

#include <csignal>
#include <initializer_list>

#include "base/end_signal.h"

namespace vorella {

namespace {

void on_end_signal(int signal_number) {
  record_end_signal(signal_number);
}

}  // namespace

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

}  // namespace vorella
