#include "device/sdl/x11_window_watch.h"

#include <X11/Xlib.h>

namespace vorella {

namespace {

bool lost = false;
XErrorHandler previous_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    lost = true;
    return 0;
  }
  return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

}  // namespace

void watch_for_lost_window() {
  const XErrorHandler current = XSetErrorHandler(on_x_error);
  if (current != on_x_error) previous_handler = current;
}

bool window_was_lost() {
  return lost;
}

}  // namespace vorella
