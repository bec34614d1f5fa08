#pragma once

namespace vorella {

// SIGINT, SIGTERM and SIGHUP as their handler records them. Every wait and every loop over a
// file looks here, so that the program ends promptly whatever it is doing.
void record_end_signal(int signal_number);  // safe inside a signal handler
// The signal that asked the program to end, or 0.
int pending_end_signal();
// Ends the program (ProgramEnd with status 128 + n) when an end signal has arrived.
void end_if_signalled();

}  // namespace vorella
