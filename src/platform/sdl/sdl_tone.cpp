#include "platform/sdl/sdl_tone.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>

#include "platform/sdl/sdl_reason.h"

namespace vorella {

namespace {

constexpr int16_t amplitude = 6000;

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA writes its lookup failures to standard error, eight lines for one
// tone; no sound is no message here (the program goes on silently). SDL 2 links ALSA, SDL 3
// opens it only as it starts its audio: the library is opened here first, so that the copy SDL
// gets is the one told, and kept open, so that it keeps what it was told. Without ALSA there
// is nothing to quiet.
void quiet_alsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (alsa == nullptr) return;
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
    set(&say_nothing);
}

}  // namespace

// Long enough that the beeps of a panel opened again and again keep one device.
constexpr int64_t keep_open_us = 2'000'000;

SdlTone::~SdlTone() {
  close();
  if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlTone::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlTone::idle(int64_t now_us) {
  if (device_ != 0 && now_us > close_after_us_) close();
}

bool SdlTone::open() {
  if (device_ != 0) return true;
  if (audio_failed_) return false;
  if (!audio_started_) {
    quiet_alsa();
    // Where SDL plays only the tone (the Wayland window is the program's own), nothing else
    // has told SDL this before: its log stays off standard error, and audio starts SDL's
    // events, whose handlers would take the end signals.
    quiet_sdl_log();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      audio_failed_ = true;  // no sound: the program goes on silently
      return false;
    }
    audio_started_ = true;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  wanted.callback = &SdlTone::fill;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    audio_failed_ = true;
    return false;
  }
  sample_rate_ = got.freq;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlTone::start(double frequency_hz, int64_t duration_us, int64_t now_us) {
  close_after_us_ = now_us + duration_us + keep_open_us;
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
    samples[i] = self.phase_ < 0.5 ? amplitude : static_cast<int16_t>(-amplitude);
    self.phase_ += self.phase_step_;
    if (self.phase_ >= 1.0) self.phase_ -= 1.0;
    --self.samples_left_;
  }
}

}  // namespace vorella
