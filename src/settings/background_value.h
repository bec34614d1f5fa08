#pragma once

#include <cstdint>

#include "show/show_state.h"

namespace vorella {

// red + 256 * green + 65536 * blue, the first sum wrapping in 16 bits, as a real: the rule for
// the background and for the twinkle's colours.
inline float background_value_of(const BackgroundLevels& levels) {
  const auto low = static_cast<int16_t>(static_cast<uint16_t>(levels.green * 256 + levels.red));
  const int64_t value = static_cast<int64_t>(low) + 65536LL * levels.blue;
  return static_cast<float>(static_cast<int32_t>(value));
}

}  // namespace vorella
