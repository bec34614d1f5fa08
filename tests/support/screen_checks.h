#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "machine/screen.h"

// Pictures for the checks of a fast path against the literal operation it stands for.
namespace vorella::testing {

// A picture as the show opens it, on the heap: a test makes several.
inline std::unique_ptr<Screen> open_screen() {
  auto screen = std::make_unique<Screen>();
  reset_screen(*screen);
  return screen;
}

// Every pixel a random colour.
inline void fill_with_noise(Screen& screen, std::mt19937& random) {
  std::uniform_int_distribution<int> colour(0, 15);
  for (ColourIndex& pixel : screen.pixels) pixel = static_cast<ColourIndex>(colour(random));
}

// Every pixel that the drawing changed lies in the area it marked as changed.
inline void expect_changes_marked(const Screen& before, const Screen& after) {
  const PixelArea& area = after.changed_area;
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      if (before.at(x, y) != after.at(x, y)) {
        ASSERT_TRUE(x >= area.left && x <= area.right && y >= area.top && y <= area.bottom)
            << x << "," << y;
      }
}

}  // namespace vorella::testing
