#pragma once

#include <cstdint>

#include "common/show_state.h"
#include "device/device.h"

namespace vorella {

// After a 2-second pause, erases half of the picture in a checkerboard swept in from both
// side edges; the next call erases the other half. Sets counter to 1.
void dissolve_half(Device& device, ShowState& state, int16_t& counter);

}  // namespace vorella
