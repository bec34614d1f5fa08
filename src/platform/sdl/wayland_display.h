#pragma once

#include <SDL.h>

namespace vorella {

// Whether the Wayland connection of an SDL window has failed (the compositor went away). SDL
// only reports that as a request to quit.
bool wayland_connection_failed(SDL_Window* window);

}  // namespace vorella
