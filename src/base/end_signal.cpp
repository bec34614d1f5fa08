/*
 * Keeps the latest end signal in one flag, which a handler can write and ordinary code polls.
 */
#include "base/end_signal.h"

#include <csignal>

#include "base/run_error.h"

namespace vorella {

namespace {

volatile std::sig_atomic_t end_signal = 0;

}  // namespace

void record_end_signal(int signal_number) {
  end_signal = signal_number;
}

int pending_end_signal() {
  return end_signal;
}

// SIGINT, number 2, gives status 130.
void end_if_signalled() {
  if (const int signal_number = end_signal; signal_number != 0)
    throw ProgramEnd{128 + signal_number};
}

}  // namespace vorella
