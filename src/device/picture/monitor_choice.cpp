/*
 * Picks an index into the list, the lowest one where several monitors hold the pointer.
 */
#include "device/picture/monitor_choice.h"

namespace vorella {

int choose_monitor(std::span<const MonitorRect> monitors, std::optional<DesktopPoint> pointer,
                   int primary) {
  if (monitors.empty()) return -1;
  if (pointer) {
    for (size_t i = 0; i < monitors.size(); ++i)
      if (monitors[i].holds(pointer->x, pointer->y)) return static_cast<int>(i);
  }
  // An index out of range, such as 2 with two monitors, falls through to 0.
  if (primary >= 0 && static_cast<size_t>(primary) < monitors.size()) return primary;
  return 0;
}

}  // namespace vorella
