#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "device/picture/picture_layout.h"
#include "device/picture/presenter.h"
#include "device/platform.h"

namespace vorella {

class WaylandConnection;
class WaylandKeyboard;
class WaylandWindow;

// Where the tone comes from: the Wayland window has no sound of its own.
class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  virtual void start(double frequency_hz, int64_t duration_us, int64_t now_us) = 0;
  virtual void stop() = 0;
  // Called at every service: closes the sound device once the tones are over.
  virtual void idle(int64_t now_us) = 0;
};

// The live platform on Wayland, directly on libwayland-client: a full-screen xdg-shell window
// drawn through wl_shm buffers, keys through xkbcommon, the process's clocks and the tone
// given. No GL library is loaded.
class WaylandPlatform : public Platform {
 public:
  explicit WaylandPlatform(std::unique_ptr<ToneOutput> tone);
  ~WaylandPlatform() override;
  WaylandPlatform(const WaylandPlatform&) = delete;
  WaylandPlatform& operator=(const WaylandPlatform&) = delete;

  std::optional<std::string> open_display() override;
  void close_display() override;
  void service(Screen& screen, KeyboardState& keyboard, ServiceReason reason) override;
  void rest(int64_t duration_us) override;
  int32_t time_of_day_hundredths() override;
  int64_t monotonic_us() override;
  void start_tone(double frequency_hz, int64_t duration_us) override;
  void stop_tone() override;

 private:
  // The error stop for a connection that failed (the compositor gone), once.
  void stop_if_connection_failed();

  std::unique_ptr<ToneOutput> tone_;
  ScaleMode scale_mode_;
  std::unique_ptr<WaylandConnection> connection_;
  std::unique_ptr<WaylandKeyboard> keyboard_;
  std::unique_ptr<WaylandWindow> window_;
  PresentGuard present_guard_;
  bool connection_failed_ = false;
  bool display_gone_ = false;  // the error stop was made for it
};

}  // namespace vorella
