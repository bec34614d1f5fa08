/*
 * Replays the device's random draws on a copy of its generator to predict what a twinkle does to
 * the palette and to slot_one_value.
 */
#include "show/twinkle.h"

#include <gtest/gtest.h>

#include "state/background_value.h"
#include "support/show_test_fixture.h"

namespace vorella {
namespace {

using testing::ShowTest;

TEST_F(ShowTest, TwinkleSlots) {
  const Palette before = device->screen.palette;
  RandomGenerator copy = device->random;
  twinkle_slot(*device, state, 0);
  for (int i = 0; i < 3; ++i) copy.next_fraction();
  EXPECT_EQ(device->random.state(), copy.state());  // three draws used
  EXPECT_EQ(device->screen.palette, before);
  EXPECT_EQ(state.slot_one_value, 0.0f);

  // Copied only now, so that it starts where the slot 0 call left off. Each draw is its own
  // statement because their order decides which level is red, green or blue; a fraction of 0.5
  // gives 32.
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
  // A slot other than 1 leaves the value kept for slot 1 alone.
  twinkle_slot(*device, state, 7);
  EXPECT_EQ(state.slot_one_value, slot_one);
}

}  // namespace
}  // namespace vorella
