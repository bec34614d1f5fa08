#pragma once

#include <cstdint>

#include "device/device.h"
#include "state/show_state.h"

namespace vorella {

inline constexpr size_t strip_buffer_words = 5126;

// The panel in the bottom two text rows that changes the background live; Enter saves.
void adjust_background(Device& device, ShowState& state);

// A level raised or lowered by one, wrapping as the panel does (also outside 0 to 63).
int16_t raised_level(int16_t level);
int16_t lowered_level(int16_t level);

}  // namespace vorella
