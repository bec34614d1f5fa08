/*
 * Sounds tones on a virtual device, whose platform records the pitch, start and length of each, so
 * that waiting, refusals and a pending break can be checked from that list.
 */
#include "device/tone.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace vorella {
namespace {

using testing::error_of;
using testing::VirtualDevice;

TEST(Tone, TimingOfTheBeep) {
  // 0.4 ticks: n = 9, 13 periods of 1,193,180 / 2,048 Hz.
  EXPECT_EQ(tone_duration_us(0.4f), 22'313);
  VirtualDevice device;
  device.platform.monotonic_now_us = 1'000'000;
  sound_tone(*device, 700, 0.4f);
  sound_tone(*device, 700, 0.4f);
  auto& tones = device.platform.tones;
  ASSERT_EQ(tones.size(), 2u);
  // The pitch comes from a whole divisor: 1,193,180 / 700 = 1,704.5 is cut to 1,704, so about
  // 700.23 Hz sounds.
  EXPECT_NEAR(tones[0].frequency_hz, 1193180.0 / 1704, 1e-9);
  EXPECT_EQ(tones[0].duration_us, 22'313);
  // The second waited for the first, up to the last two timer periods (3.4 ms).
  const int64_t gap = tones[1].start_us - tones[0].start_us;
  // One period lasts about 1,716 us, so the gap may be 18,880 to 22,313 us.
  EXPECT_GE(gap, 22'313 - 3'433);
  EXPECT_LE(gap, 22'313);
}

TEST(Tone, RefusalsAndSilentCases) {
  VirtualDevice device;
  EXPECT_EQ(error_of([&] { sound_tone(*device, 700, -0.1f); }), RunError::illegal_function_call);
  EXPECT_EQ(error_of([&] { sound_tone(*device, 700, 65535.6f); }), RunError::illegal_function_call);
  EXPECT_EQ(error_of([&] { sound_tone(*device, 36, 1.0f); }), RunError::illegal_function_call);
  EXPECT_EQ(error_of([&] { sound_tone(*device, -5, 1.0f); }), RunError::illegal_function_call);
  sound_tone(*device, 700, 0.01f);  // n = 0: no tone
  // Checked after all five calls, so the refused ones must not have sounded either.
  EXPECT_TRUE(device.platform.tones.empty());
}

TEST(Tone, PendingBreakStopsAtTheTone) {
  VirtualDevice device;
  // Queued before the call, so the break has to be noticed before the tone starts.
  device->keyboard.take({KeyEvent::Kind::ctrl_break});
  EXPECT_THROW(sound_tone(*device, 700, 0.4f), BreakRaised);
  EXPECT_TRUE(device.platform.tones.empty());
}

}  // namespace
}  // namespace vorella
