#include "platform/sdl/presenter_choice.h"

#include <cstring>

#include "platform/sdl/sdl_reason.h"
#include "platform/sdl/surface_presenter.h"
#include "platform/sdl/wayland_presenter.h"

namespace vorella {

std::unique_ptr<Presenter> presenter_for(SDL_Window* window, ScaleMode mode, std::string& reason) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "wayland") == 0) {
    std::string not_shared;
    if (auto presenter = WaylandPresenter::attach(window, mode, not_shared)) return presenter;
  }
  if (SDL_GetWindowSurface(window) == nullptr) {
    // Running on without a surface would show nothing at all.
    reason = sdl_reason(std::string("cannot show the picture on the ") +
                        (driver != nullptr ? driver : "current") +
                        " display: SDL has no window surface");
    return nullptr;
  }
  return std::make_unique<SurfacePresenter>(window, mode);
}

}  // namespace vorella
