#pragma once

#include <cstdint>

#include "base/code_place.h"
#include "device/device.h"

namespace vorella {

// Tone: a square wave of a given pitch and length.
void sound_tone(Device& device, int16_t frequency_hz, float duration_ticks, CodePlace where = {});
void system_beep(Device& device);
void silence_tone(Device& device);
int64_t tone_duration_us(float duration_ticks);

}  // namespace vorella
