#pragma once

#include <cstdint>

#include "machine/screen.h"

namespace vorella {

// One four-pointed outline of tip distance radius around the centre: four quarter arcs.
void draw_star_outline(Screen& screen, int16_t centre_x, int16_t centre_y, int16_t colour,
                       int16_t radius);
// The same outline drawn by its four draw_arc calls; draw_star_outline's fast path is exact
// to it.
void draw_star_outline_by_arcs(Screen& screen, int16_t centre_x, int16_t centre_y, int16_t colour,
                               int16_t radius);

}  // namespace vorella
