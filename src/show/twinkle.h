#pragma once

#include <cstdint>

#include "device/device.h"
#include "state/show_state.h"

namespace vorella {

// Gives a palette slot a new random colour; slot 0, the background, only uses up the draws.
void twinkle_slot(Device& device, ShowState& state, int16_t slot);

}  // namespace vorella
