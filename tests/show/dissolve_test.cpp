/*
 * Checks that a dissolve clears the screen in two halves, split by whether x + y is odd or even.
 * The first test calls dissolve_half twice and follows the phase kept in the show state; the
 * second compares sweep_half with the line-drawn sweep_half_by_lines on equal pictures.
 */
#include "show/dissolve.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "support/screen_checks.h"
#include "support/show_test_fixture.h"

namespace vorella {
namespace {

using testing::drawn_pixels;
using testing::expect_changes_marked;
using testing::fill_with_noise;
using testing::open_screen;
using testing::ShowTest;

TEST_F(ShowTest, DissolveErasesOneParityThenTheOther) {
  device->screen.pixels.fill(5);
  int16_t counter = 0;
  dissolve_half(*device, state, counter);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(state.dissolve_phase, 1);
  EXPECT_EQ(device->screen.at(0, 1), 0);
  EXPECT_EQ(device->screen.at(1, 0), 0);
  EXPECT_EQ(device->screen.at(0, 0), 5);
  EXPECT_EQ(device->screen.at(1, 1), 5);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(device->screen.at(x, y), (x + y) % 2 ? 0 : 5);
  // The counter is set to 1 whatever it held; starting from 9 tells this apart from counting up.
  counter = 9;
  dissolve_half(*device, state, counter);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(state.dissolve_phase, 0);
  EXPECT_TRUE(drawn_pixels(device->screen).empty());
}

TEST(Dissolve, RowMasksClearWhatTheStyledLinesClear) {
  std::mt19937 random(644);
  for (int picture = 0; picture < 200; ++picture) {
    auto before = open_screen();
    // No pixel of the solid picture is 0 beforehand, so a pixel cleared by only one of the two
    // ways is sure to show.
    if (picture == 0)
      before->pixels.fill(15);
    else
      fill_with_noise(*before, random);
    for (int16_t phase : {0, 1}) {
      auto fast = std::make_unique<Screen>(*before);
      auto literal = std::make_unique<Screen>(*before);
      fast->mark_shown();
      sweep_half(*fast, phase);
      sweep_half_by_lines(*literal, phase);
      ASSERT_TRUE(fast->pixels == literal->pixels) << picture << " phase " << phase;
      expect_changes_marked(*before, *fast);
    }
  }
}

}  // namespace
}  // namespace vorella
