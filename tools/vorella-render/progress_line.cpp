#include "progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace vorella {

namespace {

constexpr auto line_interval = std::chrono::milliseconds(100);

}  // namespace

ProgressLine::ProgressLine() : terminal_(isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
  wipe();
}

void ProgressLine::show(const RenderProgress& progress) {
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  if (written_ && now - last_ < line_interval) return;
  last_ = now;
  written_ = true;
  const auto done = static_cast<long long>(progress.rings_done);
  const auto asked = static_cast<long long>(progress.rings_asked);
  if (asked > 0)
    std::fprintf(stderr, "\rvorella-render: ring %lld of %lld (%.1f %%)\x1b[K", done, asked,
                 100.0 * static_cast<double>(done) / static_cast<double>(asked));
  else
    std::fprintf(stderr, "\rvorella-render: ring %lld\x1b[K", done);
  std::fflush(stderr);
}

void ProgressLine::wipe() {
  if (!written_) return;
  written_ = false;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
}

}  // namespace vorella
