#include <gtest/gtest.h>

#include <cmath>

#include "device/clock.h"
#include "device/random_numbers.h"
#include "show/dissolve.h"
#include "show/star_cycle.h"
#include "show/twinkle.h"
#include "state/background_value.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::drawn_pixels;
using testing::VirtualDevice;

// A show past its start-up: open screen, default palette, input that matches no key.
struct ShowTest : ::testing::Test {
  VirtualDevice device;
  ShowState state;
  ShowTest() {
    device.open();
    device.platform.filler_bytes = 1'000'000;
  }
};

TEST_F(ShowTest, RhythmOfRingsAndDissolves) {
  std::vector<int> dissolve_stars;
  for (int star = 1; star <= 40; ++star) {
    const int16_t phase_before = state.dissolve_phase;
    run_star(*device, state);
    EXPECT_EQ(state.ring_count, star == 1 ? 1 : 3) << star;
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
    EXPECT_EQ(state.min_size, 20);
  }
  EXPECT_EQ(dissolve_stars, (std::vector<int>{14, 26, 38}));
}

TEST_F(ShowTest, FreeSpotSquareHoldsOnlyBackground) {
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
    if (std::nearbyint(probe.next_fraction() * 120.0 + 20) == 60) break;
  }
  device->random = RandomGenerator(seed);
  RandomGenerator expected(seed);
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
  EXPECT_EQ(device->random.state(), expected.state());
}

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

TEST(Twinkle, ValueRuleExample) {
  EXPECT_EQ(background_value_of({32, 16, 63}), 4'132'896.0f);
  EXPECT_EQ(background_value_of({5, 12, 40}), 2'624'517.0f);
  EXPECT_EQ(background_value_of({256, 0, 0}), 256.0f);
  EXPECT_EQ(background_value_of({0, 128, 0}), -32768.0f);  // the first sum wraps in 16 bits
}

TEST_F(ShowTest, TwinkleSlots) {
  const Palette before = device->screen.palette;
  RandomGenerator copy = device->random;
  twinkle_slot(*device, state, 0);
  for (int i = 0; i < 3; ++i) copy.next_fraction();
  EXPECT_EQ(device->random.state(), copy.state());  // three draws used
  EXPECT_EQ(device->screen.palette, before);
  EXPECT_EQ(state.slot_one_value, 0.0f);

  RandomGenerator draws = device->random;
  const auto red = static_cast<int16_t>(draws.next_fraction() * 64.0);
  const auto green = static_cast<int16_t>(draws.next_fraction() * 64.0);
  const auto blue = static_cast<int16_t>(draws.next_fraction() * 64.0);
  twinkle_slot(*device, state, 1);
  EXPECT_EQ(device->screen.palette[1],
            (PaletteEntry{static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                          static_cast<uint8_t>(blue)}));
  EXPECT_EQ(state.slot_one_value, background_value_of({red, green, blue}));
  const float slot_one = state.slot_one_value;
  twinkle_slot(*device, state, 7);
  EXPECT_EQ(state.slot_one_value, slot_one);
}

TEST_F(ShowTest, WaitSecondsReadsTheClockUntilTheDurationHasPassed) {
  auto readings_for = [&](float duration, int32_t start, int32_t step) {
    device.platform.clock_hundredths = start;
    device.platform.step_hundredths = step;
    const int before = device.platform.clock_readings;
    wait_seconds(*device, duration);
    return device.platform.clock_readings - before;
  };
  EXPECT_EQ(readings_for(0.0f, 4'320'000, 1), 2);
  EXPECT_EQ(readings_for(0.5f, 4'320'000, 25), 3);  // exactly equal ends the wait
  EXPECT_EQ(readings_for(0.3f, 4'320'000, 1), 31);
  EXPECT_EQ(readings_for(2.0f, 8'639'950, 10), 21);  // across midnight
}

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
  counter = 9;
  dissolve_half(*device, state, counter);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(state.dissolve_phase, 0);
  EXPECT_TRUE(drawn_pixels(device->screen).empty());
}

TEST(StarOutline, TipsAndCentre) {
  auto screen = std::make_unique<Screen>();
  reset_screen(*screen);
  draw_star_outline(*screen, 100, 100, 3, 0);
  EXPECT_EQ(drawn_pixels(*screen), (std::set<testing::Pixel>{{100, 100}}));
  clear_screen(*screen);
  draw_star_outline(*screen, 100, 100, 3, 20);
  const auto pixels = drawn_pixels(*screen);
  for (auto tip : {testing::Pixel{120, 100}, {80, 100}, {100, 80}, {100, 120}})
    EXPECT_TRUE(pixels.count(tip)) << tip.first << "," << tip.second;
  for (auto [x, y] : pixels) {
    EXPECT_LE(std::abs(x - 100) + std::abs(y - 100), 20);  // the sides curve inwards
  }
  EXPECT_FALSE(pixels.count({100, 100}));
}

}  // namespace
}  // namespace vorella
