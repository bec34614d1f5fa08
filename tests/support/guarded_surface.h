#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/picture/picture_scaler.h"

// Apart from vorella::testing, so that in the files using it testing:: still names GoogleTest.
namespace vorella::surfaces {

// A surface inside a larger buffer: a guard border around it and a pitch wider than a row.
struct GuardedSurface {
  static constexpr uint32_t guard = 0x5A5A5A5Au;
  static constexpr int margin = 3;
  int width;
  int height;
  int stride;  // in pixels
  std::vector<uint32_t> buffer;

  GuardedSurface(int w, int h)
      : width(w),
        height(h),
        stride(w + 2 * margin + 1),
        buffer(static_cast<size_t>(stride) * static_cast<size_t>(h + 2 * margin), guard) {}

  PixelTarget target() {
    return {&buffer[static_cast<size_t>(margin * stride + margin)], width, height,
            static_cast<ptrdiff_t>(stride) * 4};
  }
  uint32_t& at(int x, int y) {
    return buffer[static_cast<size_t>((y + margin) * stride + x + margin)];
  }
  bool inside(size_t index) const {
    const int x = static_cast<int>(index % static_cast<size_t>(stride)) - margin;
    const int y = static_cast<int>(index / static_cast<size_t>(stride)) - margin;
    return x >= 0 && x < width && y >= 0 && y < height;
  }
};

}  // namespace vorella::surfaces
