#include <gtest/gtest.h>

#include "device/clock.h"
#include "device/device.h"
#include "device/keyboard.h"
#include "device/tone.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::error_of;
using testing::VirtualDevice;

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

  RandomGenerator kept_low_byte;
  kept_low_byte.next_fraction();  // state 11,837,123: low byte 0xC3
  kept_low_byte.reseed(0.0);
  EXPECT_EQ(kept_low_byte.state(), 11837123u & 0xFF);
}

TEST(Clock, ReadingsAndMidnight) {
  EXPECT_EQ(seconds_from_hundredths(4'320'000), 43200.0f);
  EXPECT_EQ(seconds_from_hundredths(0), 0.0f);
  EXPECT_EQ(seconds_from_hundredths(1), 0.01f);
  // Rounded once from the exact quotient: compare with a long-double reference.
  for (int32_t count : {8'639'999, 8'639'950, 123'457, 4'320'001, 6'543'217})
    EXPECT_EQ(seconds_from_hundredths(count), static_cast<float>(count / 100.0L)) << count;
  EXPECT_DOUBLE_EQ(elapsed_seconds(86399.99f, 0.5f),
                   86400.0 + 0.5 - static_cast<double>(86399.99f));
  EXPECT_DOUBLE_EQ(elapsed_seconds(10.0f, 12.5f), 2.5);

  VirtualDevice device;
  device.platform.clock_hundredths = 4'320'000;
  device.platform.step_hundredths = 7;
  EXPECT_EQ(clock_seconds(*device), 43200.0f);
  EXPECT_EQ(clock_seconds(*device), 43200.07f);
}

TEST(Keyboard, KeyTextsAndQueue) {
  VirtualDevice device(true);
  auto& queue = device->keyboard.queue;
  EXPECT_EQ(poll_key(*device), "");
  queue.push({0, 59});
  queue.push({27, 0});
  queue.push({'k', 0});
  EXPECT_EQ(poll_key(*device), std::string("\0;", 2));
  EXPECT_EQ(poll_key(*device), "\x1b");
  EXPECT_EQ(poll_key(*device), "k");
  for (int i = 0; i < 20; ++i) device->keyboard.key_pressed({static_cast<uint8_t>('a' + i), 0});
  EXPECT_EQ(queue.size(), 15u);  // the 16th key on is lost
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(poll_key(*device), std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(poll_key(*device), "");
}

TEST(Keyboard, ReadKeyDropsTheScanCode) {
  VirtualDevice device(true);
  device->keyboard.queue.push({0, 59});
  EXPECT_EQ(read_key(*device), std::string(1, '\0'));
  // The next read waits for a new key: here the scripted press of x.
  device.platform.presses.push_back({VirtualPress::Kind::key, {'x', 0}});
  EXPECT_EQ(read_key(*device), "x");
}

TEST(Keyboard, WaitForKeyNeedsAFreshPressAndLeavesIt) {
  VirtualDevice device(true);
  device->keyboard.queue.push({'a', 0});
  device.platform.presses.push_back({VirtualPress::Kind::key, {'b', 0}});
  wait_for_key(*device);
  EXPECT_EQ(poll_key(*device), "a");
  EXPECT_EQ(poll_key(*device), "b");
  // A modifier alone ends the wait and queues nothing.
  device.platform.presses.push_back({VirtualPress::Kind::modifier, {}});
  wait_for_key(*device);
  EXPECT_EQ(poll_key(*device), "");
}

TEST(Keyboard, RedirectedInputIsReadByteByByte) {
  VirtualDevice device(false);
  device.platform.input_bytes = testing::bytes_of("k\x1b");
  EXPECT_EQ(poll_key(*device), "k");
  EXPECT_EQ(read_key(*device), "\x1b");
  try {
    poll_key(*device);
    FAIL() << "no byte left must end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_status, 0);
  }
}

// Input whose writer has not written yet: a poll gives no key and goes on; a read waits for
// the byte, looking at the window while it waits.
TEST(Keyboard, RedirectedInputThatHasNothingYet) {
  VirtualDevice device(false);
  device.platform.input_bytes = testing::bytes_of("kr");
  device.platform.input_idle_checks = 3;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(poll_key(*device), "");
  EXPECT_EQ(poll_key(*device), "k");
  int key_reads = 0;
  device.platform.on_service = [&](const Screen&, ServiceReason reason) {
    key_reads += reason == ServiceReason::key_read;
  };
  device.platform.input_idle_checks = 2;
  EXPECT_EQ(read_key(*device), "r");
  EXPECT_EQ(key_reads, 3);
}

TEST(Tone, TimingOfTheBeep) {
  // 0.4 ticks: n = 9, 13 periods of 1,193,180 / 2,048 Hz.
  EXPECT_EQ(tone_duration_us(0.4f), 22'313);
  VirtualDevice device;
  device.platform.monotonic_now_us = 1'000'000;
  sound_tone(*device, 700, 0.4f);
  sound_tone(*device, 700, 0.4f);
  auto& tones = device.platform.tones;
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[0].frequency_hz, 1193180.0 / 1704, 1e-9);
  EXPECT_EQ(tones[0].duration_us, 22'313);
  // The second waited for the first, up to the last two timer periods (3.4 ms).
  const int64_t gap = tones[1].start_us - tones[0].start_us;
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
  EXPECT_TRUE(device.platform.tones.empty());
}

TEST(Tone, PendingBreakStopsAtTheTone) {
  VirtualDevice device;
  device->keyboard.break_pressed();
  EXPECT_THROW(sound_tone(*device, 700, 0.4f), BreakRaised);
  EXPECT_TRUE(device.platform.tones.empty());
}

}  // namespace
}  // namespace vorella
