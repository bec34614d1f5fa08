#pragma once

#include <array>
#include <cstddef>

#include "machine/screen.h"

namespace vorella {

// What each of two buffers that take turns on the display must have drawn before it is shown
// again. A buffer is drawn and handed over; while it is shown the other one is drawn, and that
// one missed whatever was shown through its partner since it was drawn itself.
class TwoBufferDamage {
 public:
  static constexpr size_t buffer_count = 2;

  struct Drawing {
    PixelArea area;      // of the picture
    bool whole = false;  // the whole buffer, black beside the picture
    bool operator==(const Drawing&) const = default;
  };

  // Every buffer to be drawn whole again: new buffers, or a window that lost its content.
  void blank_all() { buffers_ = {}; }
  // What buffer `index` needs to show a screen whose changes since the last showing are
  // `changed`.
  Drawing to_draw(size_t index, const PixelArea& changed) const;
  // Buffer `index` was drawn as to_draw said and handed to the display.
  void drawn(size_t index, const PixelArea& changed);

 private:
  struct Buffer {
    bool blank = true;
    PixelArea stale{};  // shown through the other buffer since this one was drawn
  };
  std::array<Buffer, buffer_count> buffers_{};
};

}  // namespace vorella
