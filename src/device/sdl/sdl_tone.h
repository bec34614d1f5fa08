#pragma once

#include <SDL.h>

#include <cstdint>

namespace vorella {

// A square wave played by SDL audio while the program runs on; silent without a device.
class SdlTone {
 public:
  ~SdlTone();
  void start(double frequency_hz, int64_t duration_us);
  void stop();

 private:
  static void fill(void* self, Uint8* stream, int length);
  bool open();

  SDL_AudioDeviceID device_ = 0;
  bool tried_ = false;
  int sample_rate_ = 48000;
  // Shared with the audio callback, under the device lock.
  double phase_ = 0.0;
  double phase_step_ = 0.0;
  int64_t samples_left_ = 0;
};

}  // namespace vorella
