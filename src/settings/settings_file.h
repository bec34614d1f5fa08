#pragma once

#include "device/device.h"
#include "state/show_state.h"

namespace vorella {

// Reads red, green and blue from VORELLA.INI into the background levels.
void load_settings(Device& device, ShowState& state);
// Replaces VORELLA.INI with the one line of the current background levels.
void save_settings(Device& device, const ShowState& state);

}  // namespace vorella
