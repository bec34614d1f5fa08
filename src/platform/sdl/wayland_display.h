#pragma once

#include <SDL.h>

namespace vorella {

// Whether the Wayland connection of an SDL window has failed (the compositor went away). SDL
// only reports that as a request to quit.
bool wayland_connection_failed(SDL_Window* window);

// The Wayland client library writes its own lines on standard error (no XDG_RUNTIME_DIR when
// SDL looks for a compositor, a protocol error); the program says what failed in its own line.
void quiet_wayland_log();

}  // namespace vorella
