/*
 * Drives the window, keyboard and tone of a running program through SDL, and passes console calls
 * on to PosixConsole. The program calls service again and again; each call looks for a reason to
 * end, then handles waiting events, then draws if the picture changed or the window needs it.
 * Ending is done by throwing ProgramEnd, so callers must let it through. Drawing goes from colour
 * slots to a texture of the picture's size, which the renderer enlarges into picture_rect_.
 * Without an open window, service only checks for end signals.
 */
#include "device/sdl/sdl_platform.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "device/posix_console.h"
#include "device/run_error.h"
#include "device/sdl/sdl_keys.h"
#include "device/sdl/x11_window_watch.h"

namespace vorella {

namespace {

std::string sdl_reason(const char* what) {
  std::string reason = what;
  const char* error = SDL_GetError();
  if (error != nullptr && *error != '\0') reason += std::string(": ") + error;
  return reason;
}

// SDL falls back to a driver that shows nothing when there is no display; that counts as no
// window unless it was asked for by name.
bool is_invisible_driver(const char* driver) {
  // SDL_VIDEODRIVER may list several drivers, so the name is searched for within it rather than
  // compared whole.
  if (driver == nullptr) return true;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked == nullptr || std::strstr(asked, driver) == nullptr;
}

// Gives an opaque ARGB word, as the texture's format wants it. The top two bits of a 6-bit level
// are repeated at the bottom so that the range is filled: 63 becomes 252 + 3 = 255, and 0 stays 0.
uint32_t widened(const PaletteEntry& entry) {
  auto level = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
  return 0xFF000000u | (level(entry.red) << 16) | (level(entry.green) << 8) | level(entry.blue);
}

}  // namespace

SdlPlatform::SdlPlatform() {
  install_end_signals();
  // The hints are set before SDL starts video. This one keeps SDL from putting its own handlers
  // over the end signals installed above.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // "0" means nearest-pixel scaling, which keeps enlarged pixels sharp. It is read when a texture
  // is made, so it must be set before that.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
}

SdlPlatform::~SdlPlatform() {
  close_display();
  tone_.stop();
}

// Returns nothing on success, or the reason in words. Each failure after video has started goes
// through close_display, which frees whatever was made up to that point.
std::optional<std::string> SdlPlatform::open_display() {
  // Without a display to name, SDL would only probe and complain on standard error.
  auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
  };
  if (unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
    return std::string("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return sdl_reason("cannot start SDL video");
  video_started_ = true;
  if (is_invisible_driver(SDL_GetCurrentVideoDriver())) {
    close_display();
    return std::string("no display: SDL found no X11 or Wayland display");
  }
  is_x11_ = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
  if (is_x11_) watch_for_lost_window();
  // Made at the size of the desktop too, so that it covers the screen even where no window
  // manager acts on the full-screen request.
  SDL_Rect desktop{0, 0, screen_width, screen_height};
  SDL_GetDisplayBounds(0, &desktop);
  window_ =
      SDL_CreateWindow("Vorella", desktop.x, desktop.y, desktop.w, desktop.h,
                       SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  if (window_ == nullptr) {
    // The reason is taken before closing, since further SDL calls may change the error text.
    auto reason = sdl_reason("cannot open the window");
    close_display();
    return reason;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    auto reason = sdl_reason("cannot draw into the window");
    close_display();
    return reason;
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               screen_width, screen_height);
  if (texture_ == nullptr) {
    auto reason = sdl_reason("cannot make the picture texture");
    close_display();
    return reason;
  }
  SDL_DisplayMode mode{};
  // Sets the shortest time between two showings: 60 Hz gives 16666 microseconds. If the rate is
  // unknown, the interval stays as it was.
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
      mode.refresh_rate > 0)
    frame_interval_us_ = 1'000'000 / mode.refresh_rate;
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  update_picture_rect();
  needs_redraw_ = true;
  return std::nullopt;
}

// Can be called at any stage and more than once: it frees only what exists and then clears the
// pointers. The texture goes before its renderer, and the renderer before its window.
void SdlPlatform::close_display() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_started_ = false;
}

void SdlPlatform::update_picture_rect() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  // The largest whole scale that fits, centred on black.
  int scale = std::min(width / screen_width, height / screen_height);
  // On an output smaller than the picture the scale stays 1; the offsets turn negative and the
  // edges are cut off evenly.
  if (scale < 1) scale = 1;
  picture_rect_ = {(width - screen_width * scale) / 2, (height - screen_height * scale) / 2,
                   screen_width * scale, screen_height * scale};
}

void SdlPlatform::pump_events(KeyboardState& keyboard) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        throw ProgramEnd{0};
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramEnd{0};
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) update_picture_rect();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_SHOWN ||
            event.window.event == SDL_WINDOWEVENT_RESTORED)
          needs_redraw_ = true;
        break;
      case SDL_KEYDOWN: {
        const KeyDownMeaning meaning = meaning_of_key_down(event.key);
        // A key that was queued by its code may also send text, which would queue it a second
        // time. The flag drops that text; the next key-down sets it anew, so it does not linger
        // when no text came.
        drop_next_text_ = meaning.kind == KeyDownMeaning::Kind::key;
        switch (meaning.kind) {
          case KeyDownMeaning::Kind::key:
            keyboard.key_pressed(meaning.key);
            break;
          case KeyDownMeaning::Kind::ctrl_break:
            keyboard.break_pressed();
            break;
          case KeyDownMeaning::Kind::press_only:
          case KeyDownMeaning::Kind::wait_for_text:
            keyboard.key_pressed();
            break;
        }
        break;
      }
      case SDL_TEXTINPUT: {
        if (drop_next_text_) {
          drop_next_text_ = false;
          break;
        }
        const char* text = event.text.text;
        // One event can carry several characters. Those that code page 437 lacks are skipped.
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

void SdlPlatform::present(Screen& screen) {
  // The table is rebuilt at every showing, so palette changes need no separate handling here.
  for (size_t slot = 0; slot < colours_.size(); ++slot)
    colours_[slot] = widened(screen.palette[slot]);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    const ColourIndex* source = screen.pixels.data();
    for (int y = 0; y < screen_height; ++y) {
      // Rows are found by the pitch, in bytes, because a locked texture may have padding after
      // each row.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < screen_width; ++x) row[x] = colours_[*source++];
    }
    SDL_UnlockTexture(texture_);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clearing paints the black bars around the picture, which the copy does not cover.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &picture_rect_);
  SDL_RenderPresent(renderer_);
  screen.changed = false;
  needs_redraw_ = false;
}

void SdlPlatform::service(Screen& screen, KeyboardState& keyboard, ServiceReason) {
  // Checked before the window test, so a signal ends the program even with no display. The exit
  // status follows the shell's custom: signal 2 gives 130.
  if (const int signal_number = pending_end_signal(); signal_number != 0)
    throw ProgramEnd{128 + signal_number};
  if (window_ == nullptr) return;
  if (is_x11_) {
    if (window_was_lost()) throw ProgramEnd{0};  // closed from outside: the normal end
    watch_for_lost_window();                     // SDL may have put its own handler back
  }
  pump_events(keyboard);
  if (!screen.changed && !needs_redraw_) return;
  const int64_t now_us = monotonic_clock_us();
  // Nothing is lost by returning here: the change marks stay set, and a later call shows the
  // picture with all changes made by then.
  if (now_us - last_present_us_ < frame_interval_us_) return;  // at most once per refresh
  last_present_us_ = now_us;
  present(screen);
}

void SdlPlatform::rest(int64_t duration_us) {
  sleep_us(duration_us);
}
int32_t SdlPlatform::time_of_day_hundredths() {
  return local_time_hundredths();
}
int64_t SdlPlatform::monotonic_us() {
  return monotonic_clock_us();
}
// Tones do not depend on the window, so they also work with no display open.
void SdlPlatform::start_tone(double frequency_hz, int64_t duration_us) {
  tone_.start(frequency_hz, duration_us);
}
void SdlPlatform::stop_tone() {
  tone_.stop();
}
bool SdlPlatform::stdin_is_console() {
  return PosixConsole::stdin_is_console();
}
bool SdlPlatform::stdout_is_console() {
  return PosixConsole::stdout_is_console();
}
std::optional<uint8_t> SdlPlatform::read_input_byte() {
  return PosixConsole::read_input_byte();
}
void SdlPlatform::write_output(std::string_view text) {
  PosixConsole::write_output(text);
}
void SdlPlatform::write_error_line(std::string_view text) {
  PosixConsole::write_error_line(text);
}
void SdlPlatform::wait_terminal_key() {
  PosixConsole::wait_terminal_key();
}

}  // namespace vorella
