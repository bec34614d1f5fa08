#include <algorithm>
#include <cmath>

#include "device/device.h"

namespace vorella {

float seconds_from_hundredths(int32_t hundredths) {
  // Nearest single to hundredths / 100, rounded once: the double quotient may round the
  // wrong way after its own rounding, so its neighbours are compared exactly (a single times
  // 100 is exact in double). A tie cannot occur: a quarter is exact in a single below 2^22.
  const double exact = hundredths;
  float best = static_cast<float>(exact / 100.0);
  auto distance = [&](float candidate) {
    return std::fabs(static_cast<double>(candidate) * 100.0 - exact);
  };
  for (float candidate : {std::nextafter(best, -INFINITY), std::nextafter(best, INFINITY)})
    if (distance(candidate) < distance(best)) best = candidate;
  return best;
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
