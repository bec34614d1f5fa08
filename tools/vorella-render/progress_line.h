#pragma once

#include <chrono>

#include "render_setup/render_progress.h"

namespace vorella {

// The render's progress on standard error while that is a terminal: one line, rewritten in
// place at most ten times a second and wiped when the run ends. Elsewhere (a pipe, a file,
// a log) it writes nothing.
class ProgressLine {
 public:
  ProgressLine();
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool shown() const { return terminal_; }
  void show(const RenderProgress& progress);
  void wipe();

 private:
  bool terminal_ = false;
  bool written_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace vorella
