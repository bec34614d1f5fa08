#pragma once

#include <cmath>
#include <cstdint>

#include "base/run_error.h"
#include "state/show_state.h"

namespace vorella {

// red + 256 * green + 65536 * blue, the first sum wrapping in 16 bits, as a real: the rule for
// the background and for the twinkle's colours.
inline float background_value_of(const BackgroundLevels& levels) {
  const auto low = static_cast<int16_t>(static_cast<uint16_t>(levels.green * 256 + levels.red));
  const int64_t value = static_cast<int64_t>(low) + 65536LL * levels.blue;
  return static_cast<float>(static_cast<int32_t>(value));
}

// A palette value as a real, rounded to the 32-bit integer that a slot is set to.
inline int32_t palette_value_of(float value, CodePlace where = {}) {
  const double rounded = std::nearbyint(static_cast<double>(value));
  if (rounded < -2147483648.0 || rounded > 2147483647.0)
    raise_run_error(RunError::overflow, {}, where);
  return static_cast<int32_t>(rounded);
}

}  // namespace vorella
