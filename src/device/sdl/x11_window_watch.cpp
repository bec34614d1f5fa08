/*
 * Replaces Xlib's error handler with one that records errors about a destroyed window in a flag
 * and passes others to the handler before it. X errors arrive late, so settle_x_errors() installs
 * the handler and then waits for the server, after which window_was_lost() covers the requests
 * sent so far.
 */
#include "device/sdl/x11_window_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace vorella {

namespace {

bool lost = false;
XErrorHandler previous_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
  // Requests on a destroyed window, or on the drawing resources that went with it.
  const bool about_the_window = error->error_code == BadWindow ||
                                error->error_code == BadDrawable || error->error_code == BadGC;
  // Once the window is lost, later errors of any kind are swallowed too.
  if (about_the_window || lost) {
    lost = true;
    return 0;
  }
  return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

}  // namespace

void watch_for_lost_window() {
  const XErrorHandler current = XSetErrorHandler(on_x_error);
  // Keeping on_x_error as its own predecessor would make it call itself without end.
  if (current != on_x_error) previous_handler = current;
}

bool window_was_lost() {
  return lost;
}

}  // namespace vorella

namespace vorella {

void* x11_display_of(void* sdl_window) {
  SDL_SysWMinfo info;
  // SDL reads the version from the struct before filling it, so it must be set first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdl_window), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  return info.info.x11.display;
}

void settle_x_errors(void* display) {
  if (display == nullptr) return;
  watch_for_lost_window();
  XSync(static_cast<Display*>(display), False);
}

}  // namespace vorella
