#pragma once

#include "platform/sdl/sdl_tone.h"
#include "platform/wayland/wayland_platform.h"

namespace vorella {

// SDL's audio as the Wayland window's tone; SDL's video stays unstarted.
class SdlToneOutput : public ToneOutput {
 public:
  void start(double frequency_hz, int64_t duration_us, int64_t now_us) override {
    tone_.start(frequency_hz, duration_us, now_us);
  }
  void stop() override { tone_.stop(); }
  void idle(int64_t now_us) override { tone_.idle(now_us); }

 private:
  SdlTone tone_;
};

}  // namespace vorella
