#include "platform/sdl/presenter_choice.h"

#include <cstring>

#include "platform/sdl/sdl_reason.h"
#include "platform/sdl/surface_presenter.h"
#include "platform/sdl/wayland_presenter.h"
#include "platform/sdl/x11_presenter.h"

namespace vorella {

std::unique_ptr<Presenter> presenter_for(SDL_Window* window, ScaleMode mode, std::string& reason) {
  const char* driver = SDL_GetCurrentVideoDriver();
  // Why the display's own presenter could not be used, should the fallback fail too.
  std::string not_own;
  if (driver != nullptr && std::strcmp(driver, "wayland") == 0) {
    if (auto presenter = WaylandPresenter::attach(window, mode, not_own)) return presenter;
  }
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    if (auto presenter = X11Presenter::attach(window, mode, not_own)) return presenter;
  }
  // SDL's window surface is made only here, where no presenter of the display's own is used.
  if (SDL_GetWindowSurface(window) == nullptr) {
    // Running on without a surface would show nothing at all.
    reason = sdl_reason(std::string("cannot show the picture on the ") +
                        (driver != nullptr ? driver : "current") +
                        " display: SDL has no window surface");
    if (!not_own.empty()) reason += "; nor the display's own presenter: " + not_own;
    return nullptr;
  }
  return std::make_unique<SurfacePresenter>(window, mode);
}

}  // namespace vorella
