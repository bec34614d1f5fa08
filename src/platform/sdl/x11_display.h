#pragma once

// What the live platform asks of the X display directly, below SDL: surviving a window
// destroyed from outside and a server that goes away, finding a window manager and the
// monitors, and sleeping until the connection has an event.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/picture/monitor_choice.h"

namespace vorella {

// A window destroyed by someone else (a window manager's or xdotool's close) makes every
// later X request on it fail; Xlib's default answer is to exit with status 1. This turns
// those errors into a flag, so that the program ends normally instead.
void watch_for_lost_window();
bool window_was_lost();
// Hears of the window's destruction as soon as the X server tells, with no request on it.
void watch_window_destroyed(void* sdl_window);
// Any other X error, in words, the first time it is asked for after it happened: the error
// stop is made once, not again for each later error.
std::optional<std::string> take_x_error();

// Sends requests whose refusal the caller answers itself (shared memory that the server will
// not attach) and waits for the server's answers: the first refusal, in words, is returned
// instead of kept as the program's error. A lost window still counts as lost.
std::optional<std::string> x11_refusal_of(void* display, const std::function<void()>& requests);

// The X display and window of an SDL window; nullopt on another video driver.
struct X11Window {
  void* display;         // Display*
  unsigned long window;  // Window
};
std::optional<X11Window> x11_window_of(void* sdl_window);
// The X display of an SDL window, or null on another video driver.
void* x11_display_of(void* sdl_window);
// Waits for the X server's answers to everything sent so far, so that errors about a lost
// window reach this watch before SDL hands error handling back to Xlib's default.
void settle_x_errors(void* display);

// Whether the display that DISPLAY names has the window. SDL 3 (under SDL 2's names) takes in
// a window that does not exist and then fails when it lets go of it, so this is asked first.
bool x11_window_exists(unsigned long window);

// Whether a window manager runs on the X display that DISPLAY names. Without one, asking for
// full screen only makes SDL wait for an answer that never comes.
bool x11_window_manager_running();

// The monitors of the display that DISPLAY names (RandR monitors: one X screen may be split
// into several), the primary one's index (-1: none marked) and where the pointer is.
struct X11Monitors {
  std::vector<MonitorRect> monitors;
  int primary = -1;
  std::optional<DesktopPoint> pointer;
};
X11Monitors x11_monitors();

// Makes SDL hear of size changes and exposures of a window it did not create (a
// screensaver daemon's), so that the picture is laid out again for it.
void x11_follow_foreign_window(void* sdl_window);

// Gives the window an empty cursor. SDL over SDL3 gives a window that the pointer already lies
// in its default cursor, hidden or not; where the server draws the cursor itself (Xvfb), a
// window wider than 32767 pixels then shows, under it, what lay there before the picture.
void x11_hide_cursor(void* sdl_window);

// Sleeps until the X connection has an event, a signal arrives, or the time is up.
void x11_wait_for_event(void* display, int timeout_ms);
// The same, but events already read from the connection do not count: for an answer that
// is still to come.
void x11_wait_for_input(void* display, int timeout_ms);

}  // namespace vorella
