/*
 * Holds the background levels and the variables through which the steps of the show pass results
 * to one another and from star to star.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vorella {

struct BackgroundLevels {
  int16_t red = 0;
  int16_t green = 0;
  int16_t blue = 0;
  bool operator==(const BackgroundLevels&) const = default;
};

// The program-wide variables, all zero at start, owned by the star cycle.
struct ShowState {
  float background_value = 0.0f;
  BackgroundLevels background_levels;
  int16_t min_size = 0;
  int16_t centre_x = 0;
  int16_t centre_y = 0;
  int16_t probe_dx = 0;
  int16_t probe_dy = 0;
  int16_t star_size = 0;
  int16_t ring_count = 0;
  int16_t slot_offset = 0;
  int16_t ring_colour = 0;
  int16_t star_counter = 0;
  int16_t first_ring_done = 0;
  int16_t outline_step = 0;
  int16_t ring_radius = 0;
  int16_t outline_radius = 0;
  // Indexed by ring_count, which is raised before use, so entry 0 stays unused. Entries are not
  // cleared between stars.
  std::array<int16_t, 11> ring_colours{};
  std::string last_key;
  int16_t twinkle_target = 0;
  int16_t collision_index = 0;
  float pause_seconds = 0.0f;
  int16_t dissolve_phase = 0;
  float slot_one_value = 0.0f;
};

}  // namespace vorella
