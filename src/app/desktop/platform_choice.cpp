/*
 * Picks the platform by a chain of early returns, so the first test that matches decides.
 */
#include "app/desktop/platform_choice.h"

#include <string_view>

namespace vorella {

namespace {

// An empty variable counts as unset.
bool is_set(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

DesktopPlatform choose_desktop_platform(const DisplayEnvironment& environment) {
  if (environment.into_foreign_window || !is_set(environment.wayland_display))
    return DesktopPlatform::sdl;
  if (is_set(environment.vorella_wayland) && std::string_view(environment.vorella_wayland) == "sdl")
    return DesktopPlatform::sdl;
  // Without an X display only Wayland is left. Below this line both displays are set and the
  // session type decides.
  if (!is_set(environment.display)) return DesktopPlatform::wayland;
  return is_set(environment.session_type) && std::string_view(environment.session_type) == "wayland"
             ? DesktopPlatform::wayland
             : DesktopPlatform::sdl;
}

}  // namespace vorella
