#pragma once

#include "device/device.h"
#include "state/show_state.h"

namespace vorella {

inline constexpr const char* read_me_file_name = "READVRL.TXT";

// Shows READVRL.TXT 29 lines to a page on dark blue, then gives the show its background back
// on a cleared screen. The keys that end its waits stay queued for the show.
void show_read_me(Device& device, const ShowState& state);

}  // namespace vorella
