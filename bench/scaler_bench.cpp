// The scaling of the picture into a 1920 x 1080 buffer, with no display: the fill's sharp
// scaling against whole multiples, for the whole picture and for one ring's square.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "device/picture/picture_layout.h"
#include "device/picture/picture_scaler.h"
#include "machine/screen.h"

using namespace vorella;

namespace {

// Holds one picture, its colours and the buffer it is scaled into. The pixels come before the
// target because members are initialised in the order they are declared, and the target keeps the
// raw pointer that pixels.data() gives.
struct Scaling {
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  std::vector<uint32_t> pixels;
  PixelTarget target;
  PictureScaler scaler;
  PictureScaler::Colours colours{};

  // The target's last value is the length of a row in bytes, four to a pixel: 1920 pixels make
  // 7680.
  Scaling(int width, int height, ScaleMode mode)
      : pixels(static_cast<size_t>(width) * static_cast<size_t>(height)),
        target{pixels.data(), width, height, static_cast<ptrdiff_t>(width) * 4} {
    // Blocks 7 pixels wide and 5 high that step through all 16 slots: the pixel at (14, 10) gets
    // (2 + 2) % 16 = 4.
    for (int y = 0; y < screen_height; ++y)
      for (int x = 0; x < screen_width; ++x)
        screen->at(x, y) = static_cast<ColourIndex>((x / 7 + y / 5) % 16);
    // The largest product, 15 * 0x0F0D0B = 0xE1C3A5, stays within 24 bits, so the top byte is 0xFF
    // for every slot.
    for (size_t slot = 0; slot < 16; ++slot) colours[slot] = 0xFF000000u | (slot * 0x0F0D0Bu);
    // The layout is set once, before any draw, so its cost stays out of the timed loops.
    scaler.set_layout(layout_picture(width, height, mode));
  }
};

// DoNotOptimize keeps the result of draw alive, and ClobberMemory makes the compiler treat the
// written pixels as read, so that no pass of the loop can be dropped.
void scale(benchmark::State& run, ScaleMode mode, PixelArea area) {
  Scaling scaling(1920, 1080, mode);
  for (auto _ : run) {
    benchmark::DoNotOptimize(
        scaling.scaler.draw(scaling.screen->pixels, scaling.colours, area, scaling.target));
    benchmark::ClobberMemory();
  }
}

// Both corners belong to the area, hence the - 1 here and 460 - 180 + 1 = 281 for the ring.
constexpr PixelArea whole_picture{0, 0, screen_width - 1, screen_height - 1};
constexpr PixelArea ring{180, 100, 460, 380};  // the largest star's ring, 281 x 281

void BM_ScaleFill(benchmark::State& run) {
  scale(run, ScaleMode::fill, whole_picture);
}
BENCHMARK(BM_ScaleFill)->Unit(benchmark::kMicrosecond);

void BM_ScaleWhole(benchmark::State& run) {
  scale(run, ScaleMode::whole, whole_picture);
}
BENCHMARK(BM_ScaleWhole)->Unit(benchmark::kMicrosecond);

void BM_ScaleFillRing(benchmark::State& run) {
  scale(run, ScaleMode::fill, ring);
}
BENCHMARK(BM_ScaleFillRing)->Unit(benchmark::kMicrosecond);

void BM_ScaleWholeRing(benchmark::State& run) {
  scale(run, ScaleMode::whole, ring);
}
BENCHMARK(BM_ScaleWholeRing)->Unit(benchmark::kMicrosecond);

// A picture such as the show's: rings of outlines on the background.
void BM_ScaleFillShowPicture(benchmark::State& run) {
  Scaling scaling(1920, 1080, ScaleMode::fill);
  // Clears the block pattern that the constructor drew.
  scaling.screen->pixels.fill(0);
  // The centres spread over x 40 to 599 and y 40 to 439 by remainders, so each run draws the same
  // picture. The colours run from 1 to 15 and never match the background's 0.
  for (int star = 0; star < 30; ++star) {
    const auto cx = static_cast<int16_t>(40 + star * 97 % 560);
    const auto cy = static_cast<int16_t>(40 + star * 61 % 400);
    for (int radius = 2; radius < 10 + star * 7 % 60; radius += 3)
      draw_arc(*scaling.screen, cx, cy, static_cast<float>(radius), 0.0f, 6.283f,
               static_cast<int16_t>(1 + star % 15));
  }
  for (auto _ : run) {
    benchmark::DoNotOptimize(scaling.scaler.draw(scaling.screen->pixels, scaling.colours,
                                                 whole_picture, scaling.target));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaleFillShowPicture)->Unit(benchmark::kMicrosecond);

// Below 640 x 480: the screensaver preview's 725 x 407, averaged.
void BM_ScaleAveragedPreview(benchmark::State& run) {
  // Only the height is too small here, 407 against 480; the width of 725 is above 640.
  Scaling scaling(725, 407, ScaleMode::fill);
  for (auto _ : run) {
    benchmark::DoNotOptimize(scaling.scaler.draw(scaling.screen->pixels, scaling.colours,
                                                 whole_picture, scaling.target));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaleAveragedPreview)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
