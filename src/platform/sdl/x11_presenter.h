#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "device/picture/picture_layout.h"
#include "device/picture/picture_scaler.h"
#include "device/picture/presenter.h"
#include "machine/screen.h"

namespace vorella {

// Shows the picture on X11 through a small ring of images, each a band of the picture's rows:
// one band is scaled into an image while the server copies the one before from another. So
// the memory is a few rows, not a whole window (SDL's window surface is never made). The
// images are in memory shared with the server where it can map this process's own memory
// file (MIT-SHM 1.2 over a local socket), and an image is drawn into again only once the
// server has said it is done with it; elsewhere they are sent in the requests. Only what
// changed is sent; the black bars beside the picture are filled by the server when the window
// needs everything.
class X11Presenter : public Presenter {
 public:
  // The presenter for a window of SDL's x11 driver; null with the reason where the window's
  // pixels are not colour values of 16 or 32 bits.
  static std::unique_ptr<X11Presenter> attach(SDL_Window* window, ScaleMode mode,
                                              std::string& reason);
  ~X11Presenter() override;
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  PresentOutcome present(Screen& screen, bool everything) override;

 private:
  struct Connection;  // the X side, kept to the source: Xlib's names are macros

  X11Presenter(SDL_Window* window, ScaleMode mode, std::unique_ptr<Connection> x);

  SDL_Window* window_;
  ScaleMode mode_;
  std::unique_ptr<Connection> x_;
  PictureScaler scaler_;
  int shown_width_ = 0;
  int shown_height_ = 0;
};

}  // namespace vorella
