#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "device/picture/picture_layout.h"
#include "device/picture/presenter.h"

namespace vorella {

// The presenter for a window, chosen once when it opens: the display's own shared memory (the
// compositor's on Wayland, MIT-SHM images of a few rows on X11), else (and where that cannot
// be had) SDL's window surface. Null with the reason when the window can show nothing.
std::unique_ptr<Presenter> presenter_for(SDL_Window* window, ScaleMode mode, std::string& reason);

}  // namespace vorella
