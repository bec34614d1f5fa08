// The cost of showing the picture in a real window (run under Xvfb by bench/run-all): the
// presenter that the live program chooses for the window, driven directly, without the
// once-per-refresh limit.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "machine/screen.h"
#include "platform/sdl/presenter_choice.h"

using namespace vorella;

namespace {

struct Window {
  SDL_Window* window = nullptr;
  std::unique_ptr<Presenter> presenter;
  Screen screen;
  Window() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the live program on X11
    SDL_DisplayMode mode{};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0)
      fail(SDL_GetError());
    window =
        SDL_CreateWindow("Vorella", 0, 0, mode.w, mode.h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (window == nullptr) fail(SDL_GetError());
    std::string reason;
    presenter = presenter_for(window, scale_mode_from(std::getenv("VORELLA_SCALE")), reason);
    if (presenter == nullptr) fail(reason.c_str());
    for (int y = 0; y < screen_height; ++y)
      for (int x = 0; x < screen_width; ++x)
        screen.at(x, y) = static_cast<ColourIndex>((x / 7 + y / 5) % 16);
  }
  [[noreturn]] static void fail(const char* reason) {
    std::fprintf(stderr, "present bench: %s\n", reason);
    std::exit(1);
  }
  void present(bool everything) {
    if (presenter->present(screen, everything).kind != PresentOutcome::Kind::shown)
      fail("a showing failed");
  }
};

Window& window() {
  static Window shared;
  return shared;
}

// The whole picture, as after an expose.
void BM_PresentEverything(benchmark::State& run) {
  Window& shown = window();
  for (auto _ : run) {
    shown.screen.mark_all_changed();
    shown.present(false);
  }
}
BENCHMARK(BM_PresentEverything)->Unit(benchmark::kMicrosecond);

// One ring of the largest star: a 281 x 281 square.
void BM_PresentRing(benchmark::State& run) {
  Window& shown = window();
  for (auto _ : run) {
    shown.screen.mark_changed(180, 100, 460, 380);
    shown.present(false);
  }
}
BENCHMARK(BM_PresentRing)->Unit(benchmark::kMicrosecond);

// A twinkle: one slot recoloured, shown wherever its pixels are.
void BM_PresentTwinkle(benchmark::State& run) {
  Window& shown = window();
  for (auto _ : run) {
    shown.screen.changed_slots = 1u << 5;
    shown.present(false);
  }
}
BENCHMARK(BM_PresentTwinkle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
