/*
 * Pins the generator to exact values: each fraction is the 24-bit state over 16777216, and a
 * reseed replaces only the upper 16 bits of that state.
 */
#include "machine/random.h"

#include <gtest/gtest.h>

namespace vorella {
namespace {

TEST(Random, FirstValuesWithoutReseed) {
  RandomGenerator random;
  EXPECT_EQ(random.next_fraction(), 11837123.0f / 16777216.0f);
  EXPECT_EQ(random.next_fraction(), 8949370.0f / 16777216.0f);
  EXPECT_EQ(random.next_fraction(), 9722709.0f / 16777216.0f);
}

TEST(Random, ReseedFromTheClock) {
  RandomGenerator random;
  random.reseed(43200.0);
  EXPECT_EQ(random.state(), 5825792u);
  EXPECT_EQ(random.next_fraction(), 9236419.0f / 16777216.0f);

  // One draw first makes the low byte nonzero; reseeding with 0.0 must then leave just 0xC3, or
  // 195.
  RandomGenerator kept_low_byte;
  kept_low_byte.next_fraction();  // state 11,837,123: low byte 0xC3
  kept_low_byte.reseed(0.0);
  EXPECT_EQ(kept_low_byte.state(), 11837123u & 0xFF);
}

}  // namespace
}  // namespace vorella
