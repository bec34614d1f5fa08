#pragma once

#include <cstdint>

namespace vorella {

// Time of day in hundredths since local midnight, and a monotonic clock.
int32_t local_time_hundredths();
int64_t monotonic_clock_us();
void sleep_us(int64_t duration_us);

}  // namespace vorella
