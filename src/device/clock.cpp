#include "device/clock.h"

#include <algorithm>
#include <cmath>

#include "device/device.h"
#include "device/graphics_screen.h"

namespace vorella {

float seconds_from_hundredths(int32_t hundredths) {
  // A day's hundredths and 100 are exact singles, and a single division rounds its exact
  // quotient once to the nearest single.
  return static_cast<float>(hundredths) / 100.0f;
}

float clock_seconds(Device& device) {
  service_platform(device, ServiceReason::clock_reading);
  return seconds_from_hundredths(device.platform.time_of_day_hundredths());
}

double elapsed_seconds(float start, float reading) {
  double elapsed = static_cast<double>(reading) - static_cast<double>(start);
  if (elapsed < 0.0) elapsed += 86400.0;
  return elapsed;
}

void rest_between_readings(Device& device, double remaining_seconds) {
  // Sleeps through most of what is left of the wait, waking for window events on the way.
  const auto remaining_us = static_cast<int64_t>(remaining_seconds * 1e6);
  device.platform.rest(std::clamp<int64_t>(remaining_us, 1'000, 20'000));
}

void wait_seconds(Device& device, float duration) {
  const float start = clock_seconds(device);
  for (;;) {
    const double elapsed = elapsed_seconds(start, clock_seconds(device));
    if (elapsed >= static_cast<double>(duration)) return;
    rest_between_readings(device, static_cast<double>(duration) - elapsed);
  }
}

}  // namespace vorella
