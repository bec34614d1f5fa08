#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "device/picture/picture_layout.h"
#include "device/picture/presenter.h"
#include "device/platform.h"
#include "platform/sdl/sdl_tone.h"

namespace vorella {

// The live platform: a full-screen SDL window, its keyboard, SDL audio and the local time of
// day. The process's console streams are PosixConsole's.
class SdlPlatform : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  std::optional<std::string> open_display() override;
  void close_display() override;
  void service(Screen& screen, KeyboardState& keyboard, ServiceReason reason) override;
  void rest(int64_t duration_us) override;
  int32_t time_of_day_hundredths() override;
  int64_t monotonic_us() override;
  void start_tone(double frequency_hz, int64_t duration_us) override;
  void stop_tone() override;

  // Draws into an existing X window (a screensaver daemon's) instead of a window of its own.
  void draw_into_window(uint32_t window_id) { foreign_window_ = window_id; }

 private:
  // The steps of opening the display; each gives the reason when it cannot go on.
  std::optional<std::string> start_video();
  std::optional<std::string> open_window();
  std::optional<std::string> open_foreign_window(uint32_t window_id);
  void open_full_screen_window();
  std::optional<std::string> choose_presenter();
  void pump_events(KeyboardState& keyboard);
  // The window's events, and the ends the display brings: its loss, an X error.
  void pump_display_events(KeyboardState& keyboard);
  void stop_if_display_gone();

  SDL_Window* window_ = nullptr;
  std::optional<uint32_t> foreign_window_;
  bool video_started_ = false;
  bool is_x11_ = false;
  void* x11_display_ = nullptr;
  bool needs_redraw_ = false;  // the window was exposed or resized
  bool drop_next_text_ = false;
  int64_t frame_interval_us_ = 16'667;
  int64_t last_present_us_ = 0;
  bool present_due_ = false;   // a change was held back by the once-per-refresh limit
  bool display_gone_ = false;  // the Wayland compositor went away
  ScaleMode scale_mode_;
  std::unique_ptr<Presenter> presenter_;  // while the window is open
  PresentGuard present_guard_;
  SdlTone tone_;
};

}  // namespace vorella
