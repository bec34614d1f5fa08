#pragma once

#include <cmath>
#include <cstdint>

namespace vorella {

// Nearest whole number, halves to the even neighbour (the default rounding mode).
inline double round_half_even(double value) {
  return std::nearbyint(value);
}

}  // namespace vorella
