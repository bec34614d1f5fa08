#pragma once

#include <cstdint>
#include <random>

#include "machine/screen.h"

// Apart from vorella::testing, so that in the files using it testing:: still names GoogleTest.
namespace vorella::surfaces {

// Random changes of the kinds the show makes to its picture, one a step: a ring, a twinkle, a
// dissolve line, or a frame with nothing new.
struct RandomShowSteps {
  std::mt19937 random;
  int ring_margin;     // how far outside the picture a ring's centre may lie
  int largest_radius;  // of a ring
  int lowest_colour;   // of a ring

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  void step(Screen& screen) {
    switch (pick(0, 3)) {
      case 0:
        draw_arc(screen, static_cast<int16_t>(pick(-ring_margin, 639 + ring_margin)),
                 static_cast<int16_t>(pick(-ring_margin, 479 + ring_margin)),
                 static_cast<float>(pick(0, largest_radius)), 0.0f, 6.283f,
                 static_cast<int16_t>(pick(lowest_colour, 15)));
        break;
      case 1:
        set_palette_slot(screen, static_cast<int16_t>(pick(0, 15)),
                         pick(0, 63) + pick(0, 63) * 256 + pick(0, 63) * 65536);
        break;
      case 2:
        draw_styled_line(screen, static_cast<int16_t>(pick(0, 639)), 0,
                         static_cast<int16_t>(pick(0, 639)), 479, 0, 0x5555);
        break;
      default:
        break;
    }
  }
};

}  // namespace vorella::surfaces
