#include "show/dissolve.h"

#include <array>

#include "device/device.h"

namespace vorella {

void dissolve_half(Device& device, ShowState& state, int16_t& counter) {
  wait_seconds(device, 2.0f);
  // Entry 0 styles the even columns, entry 1 the odd ones.
  const std::array<uint16_t, 2> styles = state.dissolve_phase == 0
                                             ? std::array<uint16_t, 2>{0x5555, 0xAAAA}
                                             : std::array<uint16_t, 2>{0xAAAA, 0x5555};
  Screen& screen = device.screen;
  for (int16_t d = 0; d <= 320; d = static_cast<int16_t>(d + 2)) {
    draw_styled_line(screen, d, 0, d, 479, 0, styles[0]);
    draw_styled_line(screen, static_cast<int16_t>(d + 1), 0, static_cast<int16_t>(d + 1), 479, 0,
                     styles[1]);
    draw_styled_line(screen, static_cast<int16_t>(639 - d), 0, static_cast<int16_t>(639 - d), 479,
                     0, styles[1]);
    draw_styled_line(screen, static_cast<int16_t>(638 - d), 0, static_cast<int16_t>(638 - d), 479,
                     0, styles[0]);
  }
  state.dissolve_phase = static_cast<int16_t>((state.dissolve_phase + 1) % 2);
  counter = 1;
}

}  // namespace vorella
