#pragma once

#include <cstdint>

#include "device/device.h"
#include "show/star_outline.h"
#include "state/show_state.h"

namespace vorella {

// The program's main procedure: title, start-up, then stars for ever. Never returns.
[[noreturn]] void run_show(Device& device);

// The start-up steps between the title and the first star.
void start_show(Device& device, ShowState& state);
// The saved background levels read and made slot 0's colour: the step of the start that the
// settings can fail.
void load_background(Device& device, ShowState& state);
// One pass of the star cycle: search, fit, rings, twinkle and the pause.
void run_star(Device& device, ShowState& state);

void find_free_spot(Device& device, ShowState& state);
// Whether the 51 x 51 square around the candidate centre is all background: by reading each
// pixel in the search's order, and by the fastest exact means.
bool probe_square_by_reads(const Screen& screen, ShowState& state);
bool probe_square(const Screen& screen, ShowState& state);
void fit_star_size(Device& device, ShowState& state);
void draw_rings(Device& device, ShowState& state);
void choose_twinkle_slot(ShowState& state);

void next_twinkle_slot(int16_t& result, int16_t colour, int16_t offset);

}  // namespace vorella
