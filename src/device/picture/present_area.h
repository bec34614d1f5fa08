#pragma once

#include "device/machine/screen.h"

namespace vorella {

// The part of the picture that has to be shown again: the changed area, and, where a slot
// was given a new colour, every row that holds a pixel of it (the full width of those rows).
PixelArea area_to_present(const Screen& screen);

}  // namespace vorella
