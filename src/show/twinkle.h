#pragma once

#include <cstdint>

#include "device/device.h"
#include "show/show_state.h"

namespace vorella {

// Gives a palette slot a new random colour; slot 0, the background, only uses up the draws.
void twinkle_slot(Device& device, ShowState& state, int16_t slot);

// Waits until the clock has advanced by the duration, sleeping between readings.
void wait_seconds(Device& device, float duration);

// A palette value as a real, rounded to the 32-bit integer that a slot is set to.
int32_t palette_value_of(float value);

}  // namespace vorella
