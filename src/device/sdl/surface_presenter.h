#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "device/screen.h"

namespace vorella {

// Shows the picture in the window's own surface, scaled by the largest whole factor that fits
// and centred on black, without smoothing. Only what changed since the last showing is
// converted and sent: the changed area, and the rows that hold a recoloured slot.
class SurfacePresenter {
 public:
  // Returns false when the window has no surface to draw into.
  bool present(SDL_Window* window, Screen& screen, bool everything);

 private:
  PixelArea area_to_show(const Screen& screen, bool everything) const;
  void draw_fast(SDL_Surface* surface, const Screen& screen, const PixelArea& area);
  void draw_through_staging(SDL_Surface* surface, const Screen& screen, const PixelArea& area);

  std::array<uint32_t, 16> colours_{};
  int scale_ = 1;
  int offset_x_ = 0;
  int offset_y_ = 0;
  SDL_Surface* staging_ = nullptr;
};

}  // namespace vorella
