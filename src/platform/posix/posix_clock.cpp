/*
 * Reads the wall and monotonic clocks and sleeps, converting between the system's seconds and
 * nanoseconds and plain integers.
 */
#include "platform/posix/posix_clock.h"

#include <ctime>

namespace vorella {

int32_t local_time_hundredths() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in the day
  // 01:02:03.45 gives 3723 * 100 + 45 = 372345.
  return ((local.tm_hour * 60 + local.tm_min) * 60 + second) * 100 +
         static_cast<int32_t>(now.tv_nsec / 10'000'000);
}

int64_t monotonic_clock_us() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

void sleep_us(int64_t duration_us) {
  if (duration_us <= 0) return;
  // 1'500'000 us becomes 1 s and 500'000'000 ns; a signal handler ends the sleep early.
  timespec pause{static_cast<time_t>(duration_us / 1'000'000),
                 static_cast<long>((duration_us % 1'000'000) * 1000)};
  ::nanosleep(&pause, nullptr);
}

}  // namespace vorella
