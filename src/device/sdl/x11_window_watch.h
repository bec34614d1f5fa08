#pragma once

namespace vorella {

// A window destroyed by someone else (a window manager's or xdotool's close) makes every
// later X request on it fail; Xlib's default answer is to exit with status 1. This turns
// those errors into a flag, so that the program ends normally instead.
void watch_for_lost_window();
bool window_was_lost();

}  // namespace vorella
