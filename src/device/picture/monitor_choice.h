#pragma once

#include <optional>
#include <span>

namespace vorella {

// A monitor's place on the desktop, in desktop pixels.
struct MonitorRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool holds(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  bool operator==(const MonitorRect&) const = default;
};

struct DesktopPoint {
  int x = 0;
  int y = 0;
};

// The monitor a full-screen show goes on: the one that holds the pointer, else the primary
// one, else the first. -1 when there is none.
int choose_monitor(std::span<const MonitorRect> monitors, std::optional<DesktopPoint> pointer,
                   int primary);

}  // namespace vorella
