#include "progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vorella {

namespace {

constexpr auto line_interval = std::chrono::milliseconds(100);

// A terminal that names no type, or "dumb", may show ESC[K as text: the line is wiped there
// by writing spaces over it.
bool clears_to_the_end(const char* type) {
  return type != nullptr && *type != '\0' && std::string_view(type) != "dumb";
}

}  // namespace

ProgressLine::ProgressLine()
    : terminal_(isatty(STDERR_FILENO) == 1), clears_(clears_to_the_end(std::getenv("TERM"))) {}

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
  char line[96];
  const int length =
      asked > 0
          ? std::snprintf(line, sizeof line, "vorella-render: ring %lld of %lld (%.1f %%)", done,
                          asked, 100.0 * static_cast<double>(done) / static_cast<double>(asked))
          : std::snprintf(line, sizeof line, "vorella-render: ring %lld", done);
  const size_t shown = std::min(static_cast<size_t>(std::max(length, 0)), sizeof line - 1);
  std::fprintf(stderr, "\r%.*s", static_cast<int>(shown), line);
  clear_past(shown);
  shown_length_ = shown;
  std::fflush(stderr);
}

void ProgressLine::wipe() {
  if (!written_) return;
  written_ = false;
  std::fputc('\r', stderr);
  clear_past(0);
  if (!clears_) std::fputc('\r', stderr);
  shown_length_ = 0;
  std::fflush(stderr);
}

// Clears what the last line showed past the column: by ESC[K, or by spaces that leave the
// cursor past them.
void ProgressLine::clear_past(size_t column) {
  if (clears_)
    std::fputs("\x1b[K", stderr);
  else if (shown_length_ > column)
    std::fputs(std::string(shown_length_ - column, ' ').c_str(), stderr);
}

}  // namespace vorella
