#pragma once

#include <SDL.h>

#include <cstdint>

namespace vorella {

// A square wave played by SDL audio while the program runs on; silent without a device.
// The device is open only around tones: an open device wakes its thread for every buffer.
class SdlTone {
 public:
  ~SdlTone();
  void start(double frequency_hz, int64_t duration_us, int64_t now_us);
  void stop();
  // Closes the device once the last tone has been over for a while.
  void idle(int64_t now_us);

 private:
  static void fill(void* self, Uint8* stream, int length);
  bool open();
  void close();

  SDL_AudioDeviceID device_ = 0;
  bool audio_started_ = false;
  bool audio_failed_ = false;
  int sample_rate_ = 48000;
  int64_t close_after_us_ = 0;
  // Shared with the audio callback, under the device lock.
  double phase_ = 0.0;
  double phase_step_ = 0.0;
  int64_t samples_left_ = 0;
};

}  // namespace vorella
