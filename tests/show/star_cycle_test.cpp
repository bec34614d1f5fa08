/*
 * Checks the steps of a star, from finding a free spot and fitting its size to choosing the
 * twinkle slot, and the rhythm over many stars. The fixture tests use a device and a show state
 * that carry over from call to call, so the position of the random generator and the drawing
 * already on the screen matter. The other tests set up a state by hand; two of them compare the
 * fast scan of a square with one that reads pixel by pixel.
 */
#include "show/star_cycle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "device/random_numbers.h"
#include "support/screen_checks.h"
#include "support/show_test_fixture.h"

namespace vorella {
namespace {

using testing::open_screen;
using testing::ShowTest;

TEST_F(ShowTest, RhythmOfRingsAndDissolves) {
  std::vector<int> dissolve_stars;
  for (int star = 1; star <= 40; ++star) {
    const int16_t phase_before = state.dissolve_phase;
    run_star(*device, state);
    EXPECT_EQ(state.ring_count, star == 1 ? 1 : 3) << star;
    // Each dissolve_half flips the phase, so a change across one star marks a dissolve. The first
    // comes at star 14 and the next ones 12 stars apart, at 26 and 38.
    if (state.dissolve_phase != phase_before) dissolve_stars.push_back(star);
    // The star's square stays on the screen, its centre 25 pixels from every edge.
    EXPECT_GE(state.centre_x, 25);
    EXPECT_LE(state.centre_x, 614);
    EXPECT_GE(state.centre_y, 25);
    EXPECT_LE(state.centre_y, 454);
    EXPECT_GE(state.centre_x - state.star_size, 0);
    EXPECT_LE(state.centre_x + state.star_size, 639);
    EXPECT_GE(state.centre_y - state.star_size, 0);
    EXPECT_LE(state.centre_y + state.star_size, 479);
    EXPECT_GE(state.star_size, 12);
    EXPECT_LE(state.star_size, 140);
    // Fitting may lower the minimum to 12 within a star, which is why sizes from 12 are accepted
    // above, but it must be 20 again afterwards.
    EXPECT_EQ(state.min_size, 20);
  }
  EXPECT_EQ(dissolve_stars, (std::vector<int>{14, 26, 38}));
}

TEST_F(ShowTest, FreeSpotSquareHoldsOnlyBackground) {
  // Puts drawing on the screen first, as any spot would be free on an empty one. Twelve stars stay
  // below the first dissolve at star 14.
  for (int star = 0; star < 12; ++star) run_star(*device, state);
  reseed_random(*device, 1234.5);
  find_free_spot(*device, state);
  for (int dx = -25; dx <= 25; ++dx)
    for (int dy = -25; dy <= 25; ++dy)
      ASSERT_EQ(read_pixel(device->screen, static_cast<int16_t>(state.centre_x + dx),
                           static_cast<int16_t>(state.centre_y + dy)),
                0);
}

TEST_F(ShowTest, FailedFitLowersTheMinimumForTheRestOfTheStar) {
  // Find a generator state whose first size draw is 60, for a centre 30 from the left.
  uint32_t seed = 0;
  for (;; ++seed) {
    RandomGenerator probe(seed);
    // A fraction near 1/3 gives 40 + 20 = 60, too large for a centre with only 30 pixels to its
    // left.
    if (std::nearbyint(probe.next_fraction() * 120.0 + 20) == 60) break;
  }
  device->random = RandomGenerator(seed);
  RandomGenerator expected(seed);
  // Replays the draws that fitting should make: the first is thrown away, and the later ones use
  // the lowered minimum 12 and repeat until the size is at most 30.
  expected.next_fraction();
  int16_t size = 0;
  do size = static_cast<int16_t>(std::nearbyint(expected.next_fraction() * 120.0 + 12));
  while (size > 30);
  state.centre_x = 30;
  state.centre_y = 240;
  state.min_size = 20;
  fit_star_size(*device, state);
  EXPECT_EQ(state.min_size, 12);
  EXPECT_EQ(state.star_size, size);
  // Equal generator states show that the same number of draws was made, not only that the sizes
  // agree.
  EXPECT_EQ(device->random.state(), expected.state());
}

// The slot starts one after the last colour, with 15 going to 0, and moves up by one when it meets
// a ring colour, in the order 1, 2, 3. With rings 4, 3, 2 and last 2 it starts at 3, passes ring
// 1, moves to 4 at ring 2 and stays there, as ring 1 is not looked at again.
TEST(CollisionPass, Examples) {
  struct Case {
    int16_t ring1, ring2, ring3, last, expected;
  };
  // The last case is the first star: one ring, entries 2 and 3 still 0.
  for (const Case& c : {Case{5, 3, 2, 2, 4}, Case{4, 3, 2, 2, 4}, Case{1, 2, 15, 15, 0},
                        Case{0, 2, 15, 15, 1}, Case{15, 0, 0, 15, 1}}) {
    ShowState state;
    state.ring_colours[1] = c.ring1;
    state.ring_colours[2] = c.ring2;
    state.ring_colours[3] = c.ring3;
    state.ring_colour = c.last;
    choose_twinkle_slot(state);
    EXPECT_EQ(state.twinkle_target, c.expected) << c.ring1 << c.ring2 << c.ring3;
  }
}

// Candidate centres as the search draws them (columns 0 to 620, rows 0 to 460), on pictures
// from empty to crowded with small blots.
TEST(FreeSpot, RowScanAgreesWithPixelReads) {
  std::mt19937 random(2601);
  std::uniform_int_distribution<int> column(0, 620);
  std::uniform_int_distribution<int> row(0, 460);
  std::uniform_int_distribution<int> colour(1, 15);
  int free_found = 0;
  int taken_found = 0;
  for (int picture = 0; picture < 60; ++picture) {
    auto screen = open_screen();
    const int blots = picture * 2;
    for (int blot = 0; blot < blots; ++blot) {
      const int x = std::uniform_int_distribution<int>(0, 639)(random);
      const int y = std::uniform_int_distribution<int>(0, 479)(random);
      const int size = std::uniform_int_distribution<int>(1, 4)(random);
      for (int dy = 0; dy < size && y + dy < screen_height; ++dy)
        for (int dx = 0; dx < size && x + dx < screen_width; ++dx)
          screen->at(x + dx, y + dy) = static_cast<ColourIndex>(colour(random));
    }
    for (int candidate = 0; candidate < 100; ++candidate) {
      ShowState fast;
      fast.centre_x = static_cast<int16_t>(column(random));
      fast.centre_y = static_cast<int16_t>(row(random));
      // Copied before either probe runs, as a probe changes the state it is given.
      ShowState literal = fast;
      const bool free = probe_square(*screen, fast);
      ASSERT_EQ(free, probe_square_by_reads(*screen, literal))
          << fast.centre_x << "," << fast.centre_y << " on picture " << picture;
      if (free) {
        // The offsets are compared for free squares only; on a taken one the two searches may stop
        // at different pixels.
        EXPECT_EQ(fast.probe_dx, literal.probe_dx);
        EXPECT_EQ(fast.probe_dy, literal.probe_dy);
      }
      (free ? free_found : taken_found) += 1;
    }
  }
  // Both answers were met often.
  EXPECT_GT(free_found, 1000);
  EXPECT_GT(taken_found, 1000);
}

TEST(FreeSpot, OnePixelAnywhereInTheSquareTakesIt) {
  // Every position of a single pixel in and just around the square of a centre.
  auto screen = open_screen();
  for (int dy = -26; dy <= 26; ++dy)
    for (int dx = -26; dx <= 26; ++dx) {
      screen->at(100 + dx, 100 + dy) = 9;
      ShowState state;
      state.centre_x = 100;
      state.centre_y = 100;
      ShowState literal = state;
      ASSERT_EQ(probe_square(*screen, state), probe_square_by_reads(*screen, literal))
          << dx << "," << dy;
      // The square reaches 25 pixels each way from its centre, so a pixel at distance 26 lies
      // outside and the spot stays free.
      EXPECT_EQ(probe_square(*screen, state), std::abs(dx) == 26 || std::abs(dy) == 26);
      // Put back to 0, so that the next position is again tested with a single pixel.
      screen->at(100 + dx, 100 + dy) = 0;
    }
}

}  // namespace
}  // namespace vorella
