/*
 * Generates a square wave inside SDL's audio callback. The first start() opens the device, and the
 * outcome is kept: after a failed open, later calls return without sound or another attempt.
 * start() and stop() just set the phase and sample count under the device lock, and fill() uses
 * them up on the audio thread.
 */
#include "device/sdl/sdl_tone.h"

#include <cmath>
#include <cstring>

namespace vorella {

namespace {
constexpr int16_t amplitude = 6000;
}

SdlTone::~SdlTone() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlTone::open() {
  if (tried_) return device_ != 0;
  tried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  wanted.callback = &SdlTone::fill;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return false;
  // SDL may grant a rate other than 48000; start() reckons pitch and length from this one.
  sample_rate_ = got.freq;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlTone::start(double frequency_hz, int64_t duration_us) {
  if (!open()) return;
  SDL_LockAudioDevice(device_);
  phase_ = 0.0;
  phase_step_ = frequency_hz / sample_rate_;
  samples_left_ = duration_us * sample_rate_ / 1'000'000;
  SDL_UnlockAudioDevice(device_);
}

void SdlTone::stop() {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  samples_left_ = 0;
  SDL_UnlockAudioDevice(device_);
}

void SdlTone::fill(void* self_pointer, Uint8* stream, int length) {
  auto& self = *static_cast<SdlTone*>(self_pointer);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const int count = length / static_cast<int>(sizeof(int16_t));
  for (int i = 0; i < count; ++i) {
    if (self.samples_left_ <= 0) {
      samples[i] = 0;
      continue;
    }
    // At 800 Hz and 48000 samples a second the step is 1/60: 30 samples high, then 30 low.
    samples[i] = self.phase_ < 0.5 ? amplitude : static_cast<int16_t>(-amplitude);
    self.phase_ += self.phase_step_;
    if (self.phase_ >= 1.0) self.phase_ -= 1.0;
    --self.samples_left_;
  }
}

}  // namespace vorella
