#include "machine/random.h"

#include <cstring>

namespace vorella {

void RandomGenerator::reseed(double seed) {
  // The bit pattern by copy: the browser build's library has no std::bit_cast.
  uint64_t pattern = 0;
  std::memcpy(&pattern, &seed, sizeof pattern);
  const auto u = static_cast<uint32_t>((pattern >> 32) & 0xFFFF);
  const auto v = static_cast<uint32_t>(pattern >> 48);
  const uint32_t w = u ^ v;
  state_ = (state_ & 0xFF) | (w << 8);
}

float RandomGenerator::next_fraction() {
  state_ = (state_ * 16598013u + 12820163u) & 0xFFFFFF;
  return static_cast<float>(state_) / 16777216.0f;
}

}  // namespace vorella
