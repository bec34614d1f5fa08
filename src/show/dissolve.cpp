#include "show/dissolve.h"

#include <array>
#include <memory>

#include "device/clock.h"
#include "device/device.h"

namespace vorella {

namespace {

// Entry 0 styles the even columns, entry 1 the odd ones.
std::array<uint16_t, 2> sweep_styles(int16_t phase) {
  return phase == 0 ? std::array<uint16_t, 2>{0x5555, 0xAAAA}
                    : std::array<uint16_t, 2>{0xAAAA, 0x5555};
}

struct SweepMasks {
  RowMask even_rows;
  RowMask odd_rows;
};

// What the sweep's lines clear, taken once from the lines themselves on a picture with no
// colour-0 pixel. The styles repeat every two rows, so two rows say it all.
SweepMasks sweep_masks_of(int16_t phase) {
  auto scratch = std::make_unique<Screen>();
  scratch->pixels.fill(15);
  sweep_half_by_lines(*scratch, phase);
  SweepMasks masks{};
  for (int x = 0; x < screen_width; ++x) {
    masks.even_rows[static_cast<size_t>(x)] = scratch->at(x, 0) != 0 ? 0xFF : 0x00;
    masks.odd_rows[static_cast<size_t>(x)] = scratch->at(x, 1) != 0 ? 0xFF : 0x00;
  }
  return masks;
}

}  // namespace

void sweep_half_by_lines(Screen& screen, int16_t phase) {
  const std::array<uint16_t, 2> styles = sweep_styles(phase);
  for (int16_t d = 0; d <= 320; d = static_cast<int16_t>(d + 2)) {
    draw_styled_line(screen, d, 0, d, 479, 0, styles[0]);
    draw_styled_line(screen, static_cast<int16_t>(d + 1), 0, static_cast<int16_t>(d + 1), 479, 0,
                     styles[1]);
    draw_styled_line(screen, static_cast<int16_t>(639 - d), 0, static_cast<int16_t>(639 - d), 479,
                     0, styles[1]);
    draw_styled_line(screen, static_cast<int16_t>(638 - d), 0, static_cast<int16_t>(638 - d), 479,
                     0, styles[0]);
  }
}

void sweep_half(Screen& screen, int16_t phase) {
  static const std::array<SweepMasks, 2> masks = {sweep_masks_of(0), sweep_masks_of(1)};
  const SweepMasks& mask = masks[phase == 0 ? 0 : 1];
  keep_masked_rows(screen, mask.even_rows, mask.odd_rows);
}

void dissolve_half(Device& device, ShowState& state, int16_t& counter) {
  wait_seconds(device, 2.0f);
  sweep_half(device.screen, state.dissolve_phase);
  state.dissolve_phase = static_cast<int16_t>((state.dissolve_phase + 1) % 2);
  counter = 1;
}

}  // namespace vorella
