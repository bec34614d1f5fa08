#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "device/picture/picture_layout.h"
#include "device/picture/picture_scaler.h"
#include "device/picture/presenter.h"
#include "machine/screen.h"

namespace vorella {

// Shows the picture in the window's own SDL surface (an image of the whole window), laid
// out for the surface's size at every showing and centred on black. Only what changed since
// the last showing is converted and sent: the changed area, and the rows that hold a
// recoloured slot. The black bars beside the picture are sent only when the window needs
// everything again.
class SurfacePresenter : public Presenter {
 public:
  SurfacePresenter(SDL_Window* window, ScaleMode mode) : window_(window), mode_(mode) {}
  ~SurfacePresenter() override;
  SurfacePresenter(const SurfacePresenter&) = delete;
  SurfacePresenter& operator=(const SurfacePresenter&) = delete;

  PresentOutcome present(Screen& screen, bool everything) override;

 private:
  // A 32-bit surface is drawn into straight.
  PresentOutcome present_direct(SDL_Surface* surface, const Screen& screen,
                                const PictureScaler::Colours& colours, const PixelArea& area,
                                bool everything);
  // A surface that is not 32 bits a pixel is drawn through a 32-bit one of its size.
  SDL_Surface* staging_for(const SDL_Surface* surface);
  PresentOutcome present_through_staging(SDL_Surface* surface, const Screen& screen,
                                         const PictureScaler::Colours& colours,
                                         const PixelArea& area, bool everything);

  SDL_Window* window_;
  ScaleMode mode_;
  PictureScaler scaler_;
  const SDL_Surface* shown_surface_ = nullptr;  // the surface drawn into last time
  int shown_width_ = 0;
  int shown_height_ = 0;
  SDL_Surface* staging_ = nullptr;
};

}  // namespace vorella
