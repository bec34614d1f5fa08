/*
 * Runs the show without end: title, graphics screen, saved background, then star after star. Each
 * pass finds a clear spot, fits a size to the screen, draws rings from the outside in and
 * recolours one palette slot. The steps hand their results on through ShowState, so their order
 * matters: the size needs the centre, and the slot needs the ring colours. star_counter carries
 * over between stars and decides when to dissolve.
 */
#include "show/star_cycle.h"

#include <cmath>

#include "device/clock.h"
#include "device/graphics_screen.h"
#include "device/keyboard.h"
#include "device/random_numbers.h"
#include "program/program_end.h"
#include "screens/read_me_viewer.h"
#include "screens/title_screen.h"
#include "settings/background_adjuster.h"
#include "settings/settings_file.h"
#include "show/dissolve.h"
#include "show/twinkle.h"
#include "state/background_value.h"

namespace vorella {

namespace {

constexpr int16_t first_min_size = 20;
constexpr int16_t fallback_min_size = 12;
constexpr int16_t probe_half_width = 25;
constexpr std::string_view escape_key = "\x1b";
// The length is given because the key starts with a zero byte, where a plain literal would end.
constexpr std::string_view f1_key{"\0;", 2};

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int16_t nearest(double value) {
  return static_cast<int16_t>(std::nearbyint(value));
}

}  // namespace

void next_twinkle_slot(int16_t& result, int16_t colour, int16_t offset) {
  result = static_cast<int16_t>((colour + offset) % 16);
}

bool probe_square_by_reads(const Screen& screen, ShowState& state) {
  for (state.probe_dx = -probe_half_width; state.probe_dx <= probe_half_width; ++state.probe_dx) {
    for (state.probe_dy = -probe_half_width; state.probe_dy <= probe_half_width; ++state.probe_dy) {
      if (read_pixel(screen, static_cast<int16_t>(state.centre_x + state.probe_dx),
                     static_cast<int16_t>(state.centre_y + state.probe_dy)) != 0)
        return false;
    }
  }
  return true;
}

bool probe_square(const Screen& screen, ShowState& state) {
  const int left = state.centre_x - probe_half_width;
  const int top = state.centre_y - probe_half_width;
  const int right = state.centre_x + probe_half_width;
  const int bottom = state.centre_y + probe_half_width;
  // A square that crosses an edge goes to the pixel reads: centre_x 24 gives left -1.
  if (left < 0 || top < 0 || right >= screen_width || bottom >= screen_height)
    return probe_square_by_reads(screen, state);
  // Which pixel ends a candidate is not kept: the next candidate sets the offsets afresh.
  if (!area_is_background(screen, left, top, right, bottom)) return false;
  // Both loops of probe_square_by_reads end at 26 on a clear square; the fast way leaves the same
  // offsets.
  state.probe_dx = probe_half_width + 1;
  state.probe_dy = probe_half_width + 1;
  return true;
}

void find_free_spot(Device& device, ShowState& state) {
  do {
    state.centre_x = nearest(random_fraction(device) * 620.0);
    state.centre_y = nearest(random_fraction(device) * 460.0);
  } while (!probe_square(device.screen, state));
}

void fit_star_size(Device& device, ShowState& state) {
  for (;;) {
    state.star_size = nearest(random_fraction(device) * 120.0 + state.min_size);
    const int size = state.star_size;
    if (size + state.centre_x > 639 || state.centre_x - size < 0 || size + state.centre_y > 479 ||
        state.centre_y - size < 0) {
      // One misfit lowers the range from 20..140 to 12..132 for this star's further tries;
      // run_star sets 20 again.
      state.min_size = fallback_min_size;
      continue;
    }
    return;
  }
}

namespace {

void dispatch_key(Device& device, ShowState& state) {
  state.last_key = poll_key(device);
  if (state.last_key == escape_key) end_program();
  if (state.last_key == "k" || state.last_key == "K")
    adjust_background(device, state);
  else if (state.last_key == f1_key)
    show_read_me(device, state);
}

}  // namespace

void draw_rings(Device& device, ShowState& state) {
  const int16_t spacing = static_cast<int16_t>(state.star_size / 3);
  const int16_t first_radius = state.star_size;
  // Sizes from 12 up give three rings: 20 has a spacing of 6 and rings at 20, 14 and 8; the next,
  // 2, is below the spacing.
  for (int ring_radius = first_radius; ring_radius >= spacing; ring_radius -= spacing) {
    state.ring_radius = static_cast<int16_t>(ring_radius);
    state.ring_colour = static_cast<int16_t>(random_fraction(device) * 16.0);
    ++state.ring_count;
    // A counter of 0 calls for a dissolve, except before the run's first ring. dissolve_half sets
    // the counter to 1, so the star's later rings do not dissolve again.
    if (state.star_counter == 0 && state.first_ring_done == 1)
      dissolve_half(device, state, state.star_counter);
    state.first_ring_done = 1;
    state.outline_step = nearest(random_fraction(device) * 4.0 + 2.0);
    const int16_t step = state.outline_step;
    const int16_t bound = state.ring_radius;
    for (int radius = 0; radius <= bound; radius += step) {
      state.outline_radius = static_cast<int16_t>(radius);
      draw_star_outline(device.screen, state.centre_x, state.centre_y, state.ring_colour,
                        state.outline_radius);
    }
    state.ring_colours[static_cast<size_t>(state.ring_count)] = state.ring_colour;
    dispatch_key(device, state);
    // The run's first star has had no dissolve to raise the counter, so it ends after one ring.
    if (state.star_counter == 0) break;
  }
}

void choose_twinkle_slot(ShowState& state) {
  state.slot_offset = 1;
  next_twinkle_slot(state.twinkle_target, state.ring_colour, state.slot_offset);
  // Each entry is compared once, with the target as it stands by then: ring colours 6, 7, 5 start
  // at 6, move to 7, then to 8.
  for (state.collision_index = 1; state.collision_index <= 3; ++state.collision_index) {
    if (state.ring_colours[static_cast<size_t>(state.collision_index)] == state.twinkle_target) {
      ++state.slot_offset;
      next_twinkle_slot(state.twinkle_target, state.ring_colour, state.slot_offset);
    }
  }
}

void run_star(Device& device, ShowState& state) {
  reseed_random(device, static_cast<double>(clock_seconds(device)));
  state.min_size = first_min_size;
  find_free_spot(device, state);
  fit_star_size(device, state);
  state.ring_count = 0;
  state.slot_offset = 1;
  draw_rings(device, state);
  choose_twinkle_slot(state);
  state.pause_seconds = 0.3f;
  wait_seconds(device, state.pause_seconds);
  twinkle_slot(device, state, state.twinkle_target);
  // A star that ends with 12 puts the counter back to 0, so the next one begins with a dissolve.
  if (state.star_counter > 11) state.star_counter = -1;
  ++state.star_counter;
  state.min_size = first_min_size;
}

void start_show(Device& device, ShowState& state) {
  show_title(device);
  open_graphics_screen(device);
  load_background(device, state);
  clear_screen(device.screen);
}

void load_background(Device& device, ShowState& state) {
  load_settings(device, state);
  state.background_value = background_value_of(state.background_levels);
  set_palette_slot(device.screen, 0, palette_value_of(state.background_value));
}

void run_show(Device& device) {
  ShowState state;
  start_show(device, state);
  for (;;) run_star(device, state);
}

}  // namespace vorella
