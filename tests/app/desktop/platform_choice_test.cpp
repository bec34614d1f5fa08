/*
 * Checks choose_desktop_platform against a table of environments. The rows ask for Wayland when
 * its display is named and either DISPLAY is missing or empty, or the session type is wayland; the
 * value "sdl" and the screensaver flag each turn that to SDL.
 */
#include "app/desktop/platform_choice.h"

#include <gtest/gtest.h>

namespace vorella {
namespace {

TEST(PlatformChoice, TheWaylandWindowWhereTheSessionIsWaylands) {
  using P = DesktopPlatform;
  struct Case {
    const char* what;
    DisplayEnvironment environment;
    DesktopPlatform expected;
  };
  // Values stand in the order DISPLAY, WAYLAND_DISPLAY, session type, VORELLA_WAYLAND, screensaver
  // flag; a null is an unset variable, unlike the empty string.
  const Case cases[] = {
      {"only X", {":0", nullptr, "x11", nullptr}, P::sdl},
      {"only Wayland", {nullptr, "wayland-0", nullptr, nullptr}, P::wayland},
      {"Wayland, DISPLAY empty", {"", "wayland-0", nullptr, nullptr}, P::wayland},
      {"both, a Wayland session", {":0", "wayland-0", "wayland", nullptr}, P::wayland},
      {"both, an X session", {":0", "wayland-0", "x11", nullptr}, P::sdl},
      {"both, no session type", {":0", "wayland-0", nullptr, nullptr}, P::sdl},
      {"WAYLAND_DISPLAY empty", {":0", "", "wayland", nullptr}, P::sdl},
      {"SDL's Wayland window asked for", {nullptr, "wayland-0", nullptr, "sdl"}, P::sdl},
      {"another VORELLA_WAYLAND", {nullptr, "wayland-0", nullptr, "own"}, P::wayland},
      {"neither: SDL says why", {nullptr, nullptr, nullptr, nullptr}, P::sdl},
      {"a screensaver's X window", {":0", "wayland-0", "wayland", nullptr, true}, P::sdl},
  };
  for (const Case& c : cases)
    EXPECT_EQ(choose_desktop_platform(c.environment), c.expected) << c.what;
}

}  // namespace
}  // namespace vorella
