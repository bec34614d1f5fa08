/*
 * Checks the conversion of clock counts to seconds, the elapsed time across midnight and the
 * number of readings a wait takes, using a virtual clock that moves on by a set step with each
 * reading.
 */
#include "device/clock.h"

#include <gtest/gtest.h>

#include "support/show_test_fixture.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::ShowTest;
using testing::VirtualDevice;

TEST(Clock, ReadingsAndMidnight) {
  EXPECT_EQ(seconds_from_hundredths(4'320'000), 43200.0f);
  EXPECT_EQ(seconds_from_hundredths(0), 0.0f);
  EXPECT_EQ(seconds_from_hundredths(1), 0.01f);
  // Rounded once from the exact quotient: compare with a long-double reference.
  for (int32_t count : {8'639'999, 8'639'950, 123'457, 4'320'001, 6'543'217})
    EXPECT_EQ(seconds_from_hundredths(count), static_cast<float>(count / 100.0L)) << count;
  // A later reading that is smaller means midnight has passed, so a day of 86400 seconds is added.
  EXPECT_DOUBLE_EQ(elapsed_seconds(86399.99f, 0.5f),
                   86400.0 + 0.5 - static_cast<double>(86399.99f));
  EXPECT_DOUBLE_EQ(elapsed_seconds(10.0f, 12.5f), 2.5);

  VirtualDevice device;
  device.platform.clock_hundredths = 4'320'000;
  device.platform.step_hundredths = 7;
  // The first reading gives the set time; the step shows from the second on.
  EXPECT_EQ(clock_seconds(*device), 43200.0f);
  EXPECT_EQ(clock_seconds(*device), 43200.07f);
}

TEST_F(ShowTest, WaitSecondsReadsTheClockUntilTheDurationHasPassed) {
  auto readings_for = [&](float duration, int32_t start, int32_t step) {
    device.platform.clock_hundredths = start;
    device.platform.step_hundredths = step;
    const int before = device.platform.clock_readings;
    wait_seconds(*device, duration);
    return device.platform.clock_readings - before;
  };
  // Even a zero wait takes two readings: the start and one check.
  EXPECT_EQ(readings_for(0.0f, 4'320'000, 1), 2);
  EXPECT_EQ(readings_for(0.5f, 4'320'000, 25), 3);  // exactly equal ends the wait
  EXPECT_EQ(readings_for(0.3f, 4'320'000, 1), 31);
  // Starts half a second before midnight: one starting reading, then twenty steps of 0.1 s.
  EXPECT_EQ(readings_for(2.0f, 8'639'950, 10), 21);  // across midnight
}

}  // namespace
}  // namespace vorella
