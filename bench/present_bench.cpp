// The cost of showing the picture in a real window (run under Xvfb by bench/run-all).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "device/device.h"
#include "device/graphics_screen.h"
#include "platform/posix/posix_console.h"
#include "platform/sdl/sdl_platform.h"

using namespace vorella;

namespace {

struct Window {
  SdlPlatform platform;
  PosixConsole console;
  std::unique_ptr<Device> device = std::make_unique<Device>(platform, console);
  Window() {
    open_graphics_screen(*device);
    for (int y = 0; y < screen_height; ++y)
      for (int x = 0; x < screen_width; ++x)
        device->screen.at(x, y) = static_cast<ColourIndex>((x / 7 + y / 5) % 16);
  }
};

Window& window() {
  static Window shared;
  return shared;
}

// The whole picture, as after an expose.
void BM_PresentEverything(benchmark::State& run) {
  Screen& screen = window().device->screen;
  for (auto _ : run) {
    screen.mark_all_changed();
    window().platform.present_now(screen);
  }
}
BENCHMARK(BM_PresentEverything)->Unit(benchmark::kMicrosecond);

// One ring of the largest star: a 281 x 281 square.
void BM_PresentRing(benchmark::State& run) {
  Screen& screen = window().device->screen;
  for (auto _ : run) {
    screen.mark_changed(180, 100, 460, 380);
    window().platform.present_now(screen);
  }
}
BENCHMARK(BM_PresentRing)->Unit(benchmark::kMicrosecond);

// A twinkle: one slot recoloured, shown wherever its pixels are.
void BM_PresentTwinkle(benchmark::State& run) {
  Screen& screen = window().device->screen;
  for (auto _ : run) {
    screen.changed_slots = 1u << 5;
    window().platform.present_now(screen);
  }
}
BENCHMARK(BM_PresentTwinkle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
