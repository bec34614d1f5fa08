// The drawing and searching core of the show, on the virtual platform.
#include <benchmark/benchmark.h>

#include <memory>

#include "device/device.h"
#include "files/posix/folder_files.h"
#include "platform/virtual/virtual_platform.h"
#include "show/dissolve.h"
#include "show/star_cycle.h"

using namespace vorella;

namespace {

struct Bench {
  VirtualPlatform platform;
  FolderFiles files;
  std::unique_ptr<Device> device;
  ShowState state;
  Bench() {
    platform.console.filler_bytes = INT64_MAX;
    device = std::make_unique<Device>(platform, platform.console, files);
    reset_screen(device->screen);
  }
};

void BM_DrawArc(benchmark::State& run) {
  Bench bench;
  const auto radius = static_cast<float>(run.range(0));
  for (auto _ : run) {
    draw_arc(bench.device->screen, 320, 240, radius, 0.0f, 1.5707f, 5);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawArc)->Arg(10)->Arg(70)->Arg(140);

// One outline of the given radius: from its pattern, and by its four arcs.
void BM_StarOutline(benchmark::State& run) {
  Bench bench;
  const auto radius = static_cast<int16_t>(run.range(0));
  for (auto _ : run) {
    draw_star_outline(bench.device->screen, 320, 240, 7, radius);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StarOutline)->Arg(10)->Arg(70)->Arg(140);

void BM_StarOutlineByArcs(benchmark::State& run) {
  Bench bench;
  const auto radius = static_cast<int16_t>(run.range(0));
  for (auto _ : run) {
    draw_star_outline_by_arcs(bench.device->screen, 320, 240, 7, radius);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StarOutlineByArcs)->Arg(10)->Arg(70)->Arg(140);

// One whole star of size 140 with outline step 2: three rings of outlines of four arcs.
void BM_WholeStar(benchmark::State& run) {
  Bench bench;
  for (auto _ : run) {
    for (int ring_radius = 140; ring_radius >= 46; ring_radius -= 46)
      for (int radius = 0; radius <= ring_radius; radius += 2)
        draw_star_outline(bench.device->screen, 320, 240, 7, static_cast<int16_t>(radius));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WholeStar);

// The search on a picture whose left half is full.
void BM_FindFreeSpotHalfFull(benchmark::State& run) {
  Bench bench;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 320; ++x) bench.device->screen.at(x, y) = 3;
  for (auto _ : run) {
    find_free_spot(*bench.device, bench.state);
    benchmark::DoNotOptimize(bench.state.centre_x);
  }
}
BENCHMARK(BM_FindFreeSpotHalfFull);

// The search on a picture that fills as the show goes on: 40 stars drawn, then searches.
void BM_FindFreeSpotFilling(benchmark::State& run) {
  Bench bench;
  for (int star = 0; star < 40; ++star) run_star(*bench.device, bench.state);
  for (auto _ : run) {
    find_free_spot(*bench.device, bench.state);
    benchmark::DoNotOptimize(bench.state.centre_x);
  }
}
BENCHMARK(BM_FindFreeSpotFilling);

// The sweep of one dissolve; its 2-second wait costs nothing on the virtual clock.
void BM_Dissolve(benchmark::State& run) {
  Bench bench;
  for (auto _ : run) {
    int16_t counter = 0;
    dissolve_half(*bench.device, bench.state, counter);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Dissolve);

// The sweep by its 644 styled lines, as the dissolve drew it before its row masks.
void BM_SweepByLines(benchmark::State& run) {
  Bench bench;
  for (auto _ : run) {
    sweep_half_by_lines(bench.device->screen, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SweepByLines);

// The free-spot probe of one free square: by row scans, and pixel by pixel.
void BM_ProbeFreeSquare(benchmark::State& run) {
  Bench bench;
  bench.state.centre_x = 320;
  bench.state.centre_y = 240;
  for (auto _ : run) benchmark::DoNotOptimize(probe_square(bench.device->screen, bench.state));
}
BENCHMARK(BM_ProbeFreeSquare);

void BM_ProbeFreeSquareByReads(benchmark::State& run) {
  Bench bench;
  bench.state.centre_x = 320;
  bench.state.centre_y = 240;
  for (auto _ : run)
    benchmark::DoNotOptimize(probe_square_by_reads(bench.device->screen, bench.state));
}
BENCHMARK(BM_ProbeFreeSquareByReads);

// Whole stars of the show, on the virtual clock.
void BM_StarCycle(benchmark::State& run) {
  Bench bench;
  for (auto _ : run) run_star(*bench.device, bench.state);
}
BENCHMARK(BM_StarCycle);

}  // namespace

BENCHMARK_MAIN();
