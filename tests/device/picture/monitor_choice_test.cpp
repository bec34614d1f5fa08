#include "device/picture/monitor_choice.h"

#include <gtest/gtest.h>

namespace vorella {
namespace {

// Two monitors side by side and one below: the pointer's monitor wins, then the primary one,
// then the first; an edge pixel belongs to the monitor that starts there.
TEST(MonitorChoice, PointerThenPrimaryThenFirst) {
  const MonitorRect monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}, {0, 1080, 1366, 768}};
  EXPECT_EQ(choose_monitor(monitors, DesktopPoint{1919, 0}, 2), 0);
  EXPECT_EQ(choose_monitor(monitors, DesktopPoint{1920, 0}, 2), 1);
  EXPECT_EQ(choose_monitor(monitors, DesktopPoint{100, 1847}, 0), 2);
  EXPECT_EQ(choose_monitor(monitors, DesktopPoint{1500, 1500}, 1), 1);  // between monitors
  EXPECT_EQ(choose_monitor(monitors, std::nullopt, 2), 2);
  EXPECT_EQ(choose_monitor(monitors, std::nullopt, -1), 0);
  EXPECT_EQ(choose_monitor({}, DesktopPoint{0, 0}, 0), -1);
}

}  // namespace
}  // namespace vorella
