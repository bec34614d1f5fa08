#pragma once

#include <cstdint>

#include "device/device.h"
#include "state/show_state.h"

namespace vorella {

// After a 2-second pause, erases half of the picture in a checkerboard swept in from both
// side edges; the next call erases the other half. Sets counter to 1.
void dissolve_half(Device& device, ShowState& state, int16_t& counter);

// The sweep of one dissolve in the given phase: its 644 styled lines, and the same pixels
// cleared row by row.
void sweep_half_by_lines(Screen& screen, int16_t phase);
void sweep_half(Screen& screen, int16_t phase);

}  // namespace vorella
