#pragma once

#include <signal.h>

namespace vorella {

// SIGINT, SIGTERM and SIGHUP end the program through its closing sequence.
void install_end_signals();
// A descriptor that turns readable at the first end signal and stays so, for waits that poll
// other descriptors: a signal that arrives just before the poll still ends it. -1 before
// install_end_signals or where no pipe could be made (a signal then only interrupts the poll).
int end_signal_descriptor();
// Called last, after the closing sequence: when an end signal ended the program (the status is
// 128 + its number), dies by that signal with its default action, so that the parent sees a
// death by signal. Returns when no end signal ended the program.
void die_by_end_signal(int exit_status);
// A closed output pipe or a file-size limit fails the write (reported as usual) instead of
// killing the program.
void ignore_write_signals();

// Every signal blocked on the calling thread for the scope's life, the thread's own mask back at
// its end whatever happens: a thread started inside inherits the full mask, so that the end
// signals stay with the thread whose waits they cut short.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked();
  ~AllSignalsBlocked();
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

  // Whether the mask could be set; when not, the thread's mask is as it was.
  bool blocked() const { return blocked_; }

 private:
  sigset_t kept_{};
  bool blocked_ = false;
};

}  // namespace vorella
