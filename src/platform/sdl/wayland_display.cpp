/*
 * Reaches below SDL to libwayland for the connection's error state and its client log handler.
 */
#include "platform/sdl/wayland_display.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdarg>

namespace vorella {

bool wayland_connection_failed(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_WAYLAND || info.info.wl.display == nullptr)
    return false;
  // A connection error is fatal in libwayland and stays set, so asking late still finds it.
  return wl_display_get_error(info.info.wl.display) != 0;
}

void quiet_wayland_log() {
  wl_log_set_handler_client([](const char*, va_list) {});
}

}  // namespace vorella
