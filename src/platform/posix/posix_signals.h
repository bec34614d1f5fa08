#pragma once

namespace vorella {

// SIGINT, SIGTERM and SIGHUP end the program through its closing sequence.
void install_end_signals();
// Called last, after the closing sequence: when an end signal ended the program (the status is
// 128 + its number), dies by that signal with its default action, so that the parent sees a
// death by signal. Returns when no end signal ended the program.
void die_by_end_signal(int exit_status);
// A closed output pipe or a file-size limit fails the write (reported as usual) instead of
// killing the program.
void ignore_write_signals();

}  // namespace vorella
