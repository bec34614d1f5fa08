#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "device/picture/picture_layout.h"
#include "device/picture/presenter.h"

namespace vorella {

// The presenter for a window, chosen once when it opens: the display's own (the compositor's
// shared memory on Wayland; on X11 images of a few rows, in memory shared with the server
// where it takes a memory file), else (a window whose pixels that cannot draw) SDL's window
// surface. Null with the reason when the window can show nothing.
std::unique_ptr<Presenter> presenter_for(SDL_Window* window, ScaleMode mode, std::string& reason);

}  // namespace vorella
