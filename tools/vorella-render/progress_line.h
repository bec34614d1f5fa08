#pragma once

#include <chrono>
#include <cstddef>

#include "render_setup/render_progress.h"

namespace vorella {

// The render's progress on standard error while that is a terminal: one line, rewritten in
// place at most ten times a second and wiped when the run ends. Elsewhere (a pipe, a file,
// a log) it writes nothing. A terminal of type "dumb" gets no control sequence.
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
  void clear_past(size_t column);

  bool terminal_ = false;
  bool clears_ = false;
  bool written_ = false;
  size_t shown_length_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace vorella
