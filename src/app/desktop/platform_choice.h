#pragma once

namespace vorella {

// Which live platform shows the show.
enum class DesktopPlatform {
  sdl,      // SDL's window: X11, or Wayland through SDL when asked for
  wayland,  // the Wayland window of our own
};

// The environment's say: the Wayland window where the session is Wayland's (only
// WAYLAND_DISPLAY set, or both with XDG_SESSION_TYPE=wayland), unless VORELLA_WAYLAND=sdl keeps
// SDL's; a screensaver's X window is always SDL's. Unset variables are null.
struct DisplayEnvironment {
  const char* display = nullptr;
  const char* wayland_display = nullptr;
  const char* session_type = nullptr;
  const char* vorella_wayland = nullptr;
  bool into_foreign_window = false;
};
DesktopPlatform choose_desktop_platform(const DisplayEnvironment& environment);

}  // namespace vorella
