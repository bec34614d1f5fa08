#include "show/twinkle.h"

#include <cmath>

#include "device/run_error.h"
#include "settings/background_value.h"

namespace vorella {

int32_t palette_value_of(float value) {
  const double rounded = std::nearbyint(static_cast<double>(value));
  if (rounded < -2147483648.0 || rounded > 2147483647.0) raise_run_error(RunError::overflow);
  return static_cast<int32_t>(rounded);
}

void twinkle_slot(Device& device, ShowState& state, int16_t slot) {
  const auto red = static_cast<int16_t>(random_fraction(device) * 64.0);
  const auto green = static_cast<int16_t>(random_fraction(device) * 64.0);
  const auto blue = static_cast<int16_t>(random_fraction(device) * 64.0);
  const float value = background_value_of({red, green, blue});
  if (slot != 0) set_palette_slot(device.screen, slot, palette_value_of(value));
  if (slot == 1) state.slot_one_value = value;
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
