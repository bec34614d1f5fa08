#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "device/picture/picture_layout.h"
#include "device/picture/picture_scaler.h"
#include "device/picture/presenter.h"
#include "machine/screen.h"

namespace vorella {

// Shows the picture on X11 through a small ring of images in memory shared with the X server,
// each a band of the picture's rows: one band is scaled into an image while the server copies
// the one before from another, and an image is drawn into again only once the server has said
// it is done with it. So the memory is a few rows, not a whole window (SDL's window surface
// is never made). Only what changed is sent; the black bars beside the picture are filled by
// the server when the window needs everything.
class X11ShmPresenter : public Presenter {
 public:
  // The presenter for a window of SDL's x11 driver; null with the reason where the X server
  // cannot share memory with this process (another machine's display, no MIT-SHM, a refusal)
  // or the window's pixels are not 32-bit true colour.
  static std::unique_ptr<X11ShmPresenter> attach(SDL_Window* window, ScaleMode mode,
                                                 std::string& reason);
  ~X11ShmPresenter() override;
  X11ShmPresenter(const X11ShmPresenter&) = delete;
  X11ShmPresenter& operator=(const X11ShmPresenter&) = delete;

  PresentOutcome present(Screen& screen, bool everything) override;

 private:
  struct Connection;  // the X side, kept to the source: Xlib's names are macros

  X11ShmPresenter(SDL_Window* window, ScaleMode mode, std::unique_ptr<Connection> x);

  SDL_Window* window_;
  ScaleMode mode_;
  std::unique_ptr<Connection> x_;
  PictureScaler scaler_;
  int shown_width_ = 0;
  int shown_height_ = 0;
};

}  // namespace vorella
