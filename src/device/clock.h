#pragma once

#include <cstdint>

#include "device/device.h"

namespace vorella {

// Clock: the time of day in seconds, and waits on it.
float clock_seconds(Device& device);
float seconds_from_hundredths(int32_t hundredths);
// Elapsed seconds between two readings; a reading below the start has passed midnight.
double elapsed_seconds(float start, float reading);
// The sleep between two clock readings of a wait that has the given time left.
void rest_between_readings(Device& device, double remaining_seconds);
// Waits until the clock has advanced by the duration, sleeping between readings.
void wait_seconds(Device& device, float duration);

}  // namespace vorella
