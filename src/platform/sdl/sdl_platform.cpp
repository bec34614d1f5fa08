#include "platform/sdl/sdl_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/end_signal.h"
#include "base/run_error.h"
#include "device/picture/monitor_choice.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_signals.h"
#include "platform/sdl/presenter_choice.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_reason.h"
#include "platform/sdl/wayland_display.h"
#include "platform/sdl/x11_display.h"

namespace vorella {

namespace {

// SDL falls back to a driver that shows nothing when there is no display; that counts as no
// window unless it was asked for by name.
bool is_invisible_driver(const char* driver) {
  if (driver == nullptr) return true;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked == nullptr || std::strstr(asked, driver) == nullptr;
}

// The display's refresh interval, where SDL knows the rate.
int64_t refresh_interval_us(SDL_Window* window, int64_t otherwise_us) {
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 &&
      mode.refresh_rate > 0)
    return 1'000'000 / mode.refresh_rate;
  return otherwise_us;
}

}  // namespace

SdlPlatform::SdlPlatform() : scale_mode_(scale_mode_from(std::getenv("VORELLA_SCALE"))) {
  install_end_signals();
  ignore_write_signals();
  quiet_sdl_log();
  quiet_wayland_log();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // A borderless full-screen window needs no decorations; libdecor would only look for its
  // plugins and complain on standard error.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
}

SdlPlatform::~SdlPlatform() {
  close_display();
}

std::optional<std::string> SdlPlatform::open_display() {
  if (auto reason = start_video()) return reason;
  std::optional<std::string> reason = open_window();
  if (!reason) reason = choose_presenter();
  if (reason) {
    close_display();
    return reason;
  }
  frame_interval_us_ = refresh_interval_us(window_, frame_interval_us_);
  SDL_ShowCursor(SDL_DISABLE);
  if (is_x11_) x11_hide_cursor(window_);
  SDL_StartTextInput();
  needs_redraw_ = true;
  return std::nullopt;
}

std::optional<std::string> SdlPlatform::start_video() {
  // Without a display to name, SDL would only probe and complain on standard error.
  auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
  };
  if (unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
    return std::string("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return sdl_reason("cannot start SDL video");
  video_started_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (is_invisible_driver(driver)) {
    close_display();
    return std::string("no display: SDL found no X11 or Wayland display");
  }
  is_x11_ = std::strcmp(driver, "x11") == 0;
  if (is_x11_) {
    watch_for_lost_window();
    // Where SDL's window surface is used (the X server shares no memory with this process),
    // it goes straight to the X server, not through GL. Elsewhere (Wayland) SDL's window
    // surface exists only through its texture path.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  return std::nullopt;
}

std::optional<std::string> SdlPlatform::open_window() {
  if (foreign_window_) return open_foreign_window(*foreign_window_);
  open_full_screen_window();
  if (window_ == nullptr) return sdl_reason("cannot open the window");
  return std::nullopt;
}

std::optional<std::string> SdlPlatform::open_foreign_window(uint32_t window_id) {
  const auto no_window = [window_id] {
    char reason[64];
    std::snprintf(reason, sizeof reason, "no window 0x%x on the X display", unsigned{window_id});
    return std::string(reason);
  };
  if (is_x11_ && !x11_window_exists(window_id)) return no_window();
  // The screensaver daemon's window: drawn into, left to its owner at the end.
  window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t{window_id}));
  if (window_ == nullptr) return sdl_reason("cannot open the window");
  if (!is_x11_) return std::nullopt;
  settle_x_errors(x11_display_of(window_));
  if (window_was_lost()) return no_window();  // gone since it was looked for
  x11_follow_foreign_window(window_);
  return std::nullopt;
}

std::optional<std::string> SdlPlatform::choose_presenter() {
  std::string reason;
  presenter_ = presenter_for(window_, scale_mode_, reason);
  if (presenter_ == nullptr) return reason;
  present_guard_ = PresentGuard{};
  if (!is_x11_) return std::nullopt;
  // A window that cannot be drawn in (an InputOnly one) shows as the X server's refusals.
  x11_display_ = x11_display_of(window_);
  settle_x_errors(x11_display_);
  if (auto error = take_x_error()) return error;
  watch_window_destroyed(window_);
  return std::nullopt;
}

void SdlPlatform::open_full_screen_window() {
  // The monitor that holds the pointer, else the primary one. X11 knows its RandR monitors
  // (one screen may be split into several, which SDL sees as one display); elsewhere SDL's
  // displays are the monitors, and the first is the primary.
  std::vector<MonitorRect> monitors;
  int primary = 0;
  std::optional<DesktopPoint> pointer;
  if (is_x11_) {
    X11Monitors found = x11_monitors();
    monitors = std::move(found.monitors);
    primary = found.primary;
    pointer = found.pointer;
  }
  if (monitors.empty()) {
    primary = 0;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect bounds{};
      if (SDL_GetDisplayBounds(i, &bounds) == 0)
        monitors.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
  }
  MonitorRect monitor{0, 0, screen_width, screen_height};
  if (const int chosen = choose_monitor(monitors, pointer, primary); chosen >= 0)
    monitor = monitors[static_cast<size_t>(chosen)];
  // A full-screen request covers the SDL display the window is on; it is asked for only where
  // that display is this monitor and a window manager (or a Wayland compositor) acts on it.
  // Otherwise a borderless window the size of the monitor covers it by itself.
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
  if (!is_x11_ || x11_window_manager_running()) {
    const SDL_Point centre{monitor.x + monitor.width / 2, monitor.y + monitor.height / 2};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect bounds{};
      if (SDL_GetDisplayBounds(i, &bounds) != 0 || !SDL_PointInRect(&centre, &bounds)) continue;
      if (MonitorRect{bounds.x, bounds.y, bounds.w, bounds.h} == monitor)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      break;
    }
  }
  window_ = SDL_CreateWindow("Vorella", monitor.x, monitor.y, monitor.width, monitor.height, flags);
}

void SdlPlatform::close_display() {
  if (is_x11_) watch_for_lost_window();  // the window may already be gone
  presenter_.reset();                    // its buffers go before the surface they are shown on
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  settle_x_errors(x11_display_);
  x11_display_ = nullptr;
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_started_ = false;
}

void SdlPlatform::pump_events(KeyboardState& keyboard) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        throw ProgramEnd{0};
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramEnd{0};
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_SHOWN ||
            event.window.event == SDL_WINDOWEVENT_RESTORED)
          needs_redraw_ = true;
        break;
      case SDL_KEYDOWN: {
        const SdlKeyDown key_down = meaning_of_key_down(event.key);
        drop_next_text_ = key_down.event.kind == KeyEvent::Kind::key;
        keyboard.take(key_down.event);
        break;
      }
      case SDL_TEXTINPUT: {
        if (drop_next_text_) {
          drop_next_text_ = false;
          break;
        }
        const char* text = event.text.text;
        while (*text != '\0') {
          // The press was counted with its key-down event; the character joins the queue.
          if (auto code = cp437_from_unicode(next_utf8_character(text)))
            keyboard.queue.push(Key{*code, 0});
        }
        break;
      }
      default:
        break;
    }
  }
}

void SdlPlatform::pump_display_events(KeyboardState& keyboard) {
  try {
    pump_events(keyboard);
  } catch (const ProgramEnd&) {
    stop_if_display_gone();  // SDL tells of a lost compositor only as a request to quit
    throw;
  }
  if (!is_x11_) return;
  if (auto error = take_x_error()) raise_run_error(RunError::illegal_function_call, *error);
  if (window_was_lost()) throw ProgramEnd{0};  // closed from outside: the normal end
}

void SdlPlatform::stop_if_display_gone() {
  if (is_x11_ || !wayland_connection_failed(window_)) return;
  display_gone_ = true;
  raise_run_error(RunError::illegal_function_call, "the Wayland display went away");
}

void SdlPlatform::service(Screen& screen, KeyboardState& keyboard, ServiceReason) {
  if (const int signal_number = pending_end_signal(); signal_number != 0)
    throw ProgramEnd{128 + signal_number};
  tone_.idle(monotonic_clock_us());
  if (window_ == nullptr) return;
  // Nothing can be shown or read any more; the error stop was made when it went.
  if (display_gone_) throw ProgramEnd{0};
  if (is_x11_) {
    if (window_was_lost()) throw ProgramEnd{0};  // closed from outside: the normal end
    watch_for_lost_window();                     // SDL may have put its own handler back
  }
  pump_display_events(keyboard);
  if (!screen.has_changes() && !needs_redraw_) return;
  const int64_t now_us = monotonic_clock_us();
  if (now_us - last_present_us_ < frame_interval_us_) {
    present_due_ = true;  // at most once per refresh: the next rest wakes for it
    return;
  }
  present_due_ = false;
  last_present_us_ = now_us;
  if (present_guard_.present(*presenter_, screen, needs_redraw_)) needs_redraw_ = false;
}

void SdlPlatform::rest(int64_t duration_us) {
  if (present_due_) {
    // A change waits to be shown: wake when the next refresh allows it.
    const int64_t until_due_us = last_present_us_ + frame_interval_us_ - monotonic_clock_us();
    duration_us = std::clamp<int64_t>(until_due_us, 0, duration_us);
  }
  const int timeout_ms = static_cast<int>((duration_us + 999) / 1000);
  // Sleeps until the time is up or the window has something to say (a key, an expose).
  if (x11_display_ != nullptr)
    x11_wait_for_event(x11_display_, timeout_ms);
  else if (window_ != nullptr)
    SDL_WaitEventTimeout(nullptr, timeout_ms);
  else
    sleep_us(duration_us);
}
int32_t SdlPlatform::time_of_day_hundredths() {
  return local_time_hundredths();
}
int64_t SdlPlatform::monotonic_us() {
  return monotonic_clock_us();
}
void SdlPlatform::start_tone(double frequency_hz, int64_t duration_us) {
  tone_.start(frequency_hz, duration_us, monotonic_clock_us());
}
void SdlPlatform::stop_tone() {
  tone_.stop();
}

}  // namespace vorella
