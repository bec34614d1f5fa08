#include "platform/sdl/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "base/program_name.h"
#include "base/run_error.h"
#include "platform/posix/posix_console.h"

namespace vorella {

namespace {

bool lost = false;
Window watched_window = None;
std::string first_error;  // any other refused request, in words
bool error_reported = false;
bool trapping = false;  // while x11_refusal_of waits: refusals are the caller's
std::string trapped_error;

std::string error_words(Display* display, const XErrorEvent& error) {
  char text[160] = "";
  XGetErrorText(display, error.error_code, text, sizeof text);
  char number[16];
  std::snprintf(number, sizeof number, "%u", unsigned{error.request_code});
  char request[80] = "";
  XGetErrorDatabaseText(display, "XRequest", number, number, request, sizeof request);
  return std::string("the X server refused a request: ") + text + " (" + request + ")";
}

// Xlib's own handler would end the process with status 1 and its words on standard error; every
// error is kept here instead, so that the program ends through its error stop.
int on_x_error(Display* display, XErrorEvent* error) {
  // Requests on a destroyed window, or on the drawing resources that went with it.
  const bool about_the_window = error->error_code == BadWindow ||
                                error->error_code == BadDrawable || error->error_code == BadGC;
  if (about_the_window || lost) {
    lost = true;
    return 0;
  }
  std::string& kept = trapping ? trapped_error : first_error;
  if (kept.empty()) kept = error_words(display, *error);
  return 0;
}

// SDL hands every X event here once the window is watched; a DestroyNotify of the window ends
// the show at once, wherever it is, rather than at its next request on the window.
int on_sdl_event(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  const SDL_SysWMmsg* message = event->syswm.msg;
  if (message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
      message->msg.x11.event.type == DestroyNotify &&
      message->msg.x11.event.xdestroywindow.window == watched_window)
    lost = true;
  return 0;  // nothing else wants these
}

// The X server went away: Xlib cannot go on, and nothing can be shown or closed any more. The
// error stop's report is written and the process ends at once with its status.
int on_display_lost(Display*) {
  PosixConsole console;
  console.write_output(error_report(RunError::illegal_function_call, address_of({})));
  console.write_error_line(error_line(show_program_name, "the X display went away"));
  ::_exit(255);
}

}  // namespace

void watch_for_lost_window() {
  XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_display_lost);
}

void watch_window_destroyed(void* sdl_window) {
  const auto x11 = x11_window_of(sdl_window);
  if (!x11) return;
  watched_window = x11->window;
  SDL_SetEventFilter(on_sdl_event, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

std::optional<std::string> take_x_error() {
  if (first_error.empty() || error_reported) return std::nullopt;
  error_reported = true;
  return first_error;
}

bool window_was_lost() {
  return lost;
}

std::optional<std::string> x11_refusal_of(void* display_pointer,
                                          const std::function<void()>& requests) {
  auto* display = static_cast<Display*>(display_pointer);
  watch_for_lost_window();
  XSync(display, False);  // earlier requests' errors stay the program's
  trapping = true;
  trapped_error.clear();
  requests();
  XSync(display, False);
  trapping = false;
  if (trapped_error.empty()) return std::nullopt;
  return std::move(trapped_error);
}

std::optional<X11Window> x11_window_of(void* sdl_window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdl_window), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  return X11Window{info.info.x11.display, info.info.x11.window};
}

void* x11_display_of(void* sdl_window) {
  const auto x11 = x11_window_of(sdl_window);
  return x11 ? x11->display : nullptr;
}

void settle_x_errors(void* display) {
  if (display == nullptr) return;
  watch_for_lost_window();
  XSync(static_cast<Display*>(display), False);
}

bool x11_window_exists(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return true;  // SDL's own attempt says what is wrong
  // The refusal is this question's answer, not the program's error.
  const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes attributes{};
  const bool exists = XGetWindowAttributes(display, window, &attributes) != 0;
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return exists;
}

bool x11_window_manager_running() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  bool running = false;
  if (check != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success) {
      running = type == XA_WINDOW && count == 1;
      if (data != nullptr) XFree(data);
    }
  }
  XCloseDisplay(display);
  return running;
}

X11Monitors x11_monitors() {
  X11Monitors found;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return found;
  const Window root = DefaultRootWindow(display);
  int event_base = 0;
  int error_base = 0;
  if (XRRQueryExtension(display, &event_base, &error_base)) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    for (int i = 0; monitors != nullptr && i < count; ++i) {
      const XRRMonitorInfo& monitor = monitors[i];
      if (monitor.width <= 0 || monitor.height <= 0) continue;
      if (monitor.primary) found.primary = static_cast<int>(found.monitors.size());
      found.monitors.push_back({monitor.x, monitor.y, monitor.width, monitor.height});
    }
    if (monitors != nullptr) XRRFreeMonitors(monitors);
  }
  Window root_back = None;
  Window child = None;
  int root_x = 0;
  int root_y = 0;
  int window_x = 0;
  int window_y = 0;
  unsigned int buttons = 0;
  if (XQueryPointer(display, root, &root_back, &child, &root_x, &root_y, &window_x, &window_y,
                    &buttons))
    found.pointer = DesktopPoint{root_x, root_y};
  XCloseDisplay(display);
  return found;
}

void x11_follow_foreign_window(void* sdl_window) {
  const auto x11 = x11_window_of(sdl_window);
  if (!x11) return;
  auto* display = static_cast<Display*>(x11->display);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, x11->window, &attributes) == 0) return;
  // Each client has its own event mask on a window: this adds to SDL's, takes none from the
  // owner.
  XSelectInput(display, x11->window,
               attributes.your_event_mask | StructureNotifyMask | ExposureMask);
  XFlush(display);
}

void x11_hide_cursor(void* sdl_window) {
  const auto x11 = x11_window_of(sdl_window);
  if (!x11) return;
  auto* display = static_cast<Display*>(x11->display);
  const char no_bits = 0;
  const Pixmap blank = XCreateBitmapFromData(display, x11->window, &no_bits, 1, 1);
  XColor black{};
  const Cursor empty = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
  XDefineCursor(display, x11->window, empty);
  XFreeCursor(display, empty);  // the window keeps it
  XFreePixmap(display, blank);
  XFlush(display);
}

void x11_wait_for_event(void* display_pointer, int timeout_ms) {
  auto* display = static_cast<Display*>(display_pointer);
  if (XPending(display) > 0) return;  // already read from the connection
  x11_wait_for_input(display, timeout_ms);
}

void x11_wait_for_input(void* display, int timeout_ms) {
  pollfd connection{ConnectionNumber(static_cast<Display*>(display)), POLLIN, 0};
  ::poll(&connection, 1, timeout_ms);  // a signal ends it early, as it should
}

}  // namespace vorella
