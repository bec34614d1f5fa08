#include "platform/posix/posix_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "base/end_signal.h"

namespace vorella {

namespace {

// The pipe's ends: read by the waits, written by the handler.
int wake_read = -1;
int wake_write = -1;

void on_end_signal(int signal_number) {
  record_end_signal(signal_number);
  if (wake_write < 0) return;
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_write, &byte, 1);  // full: readable anyway
  errno = saved_errno;
}

}  // namespace

void install_end_signals() {
  int ends[2];
  if (wake_read < 0 && ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read = ends[0];
    wake_write = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = on_end_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocking read returns to see the signal
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

int end_signal_descriptor() {
  return wake_read;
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

AllSignalsBlocked::AllSignalsBlocked() {
  sigset_t all;
  sigfillset(&all);
  blocked_ = ::pthread_sigmask(SIG_BLOCK, &all, &kept_) == 0;
}

AllSignalsBlocked::~AllSignalsBlocked() {
  // Setting a mask saved by the call above cannot fail.
  if (blocked_) ::pthread_sigmask(SIG_SETMASK, &kept_, nullptr);
}

}  // namespace vorella
