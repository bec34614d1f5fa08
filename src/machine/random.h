#pragma once

#include <cstdint>

namespace vorella {

// The 24-bit linear congruential generator with its clock reseeding.
class RandomGenerator {
 public:
  static constexpr uint32_t start_state = 327680;

  RandomGenerator() = default;
  explicit RandomGenerator(uint32_t state) : state_(state & 0xFFFFFF) {}

  void reseed(double seed);
  float next_fraction();
  uint32_t state() const { return state_; }

 private:
  uint32_t state_ = start_state;
};

}  // namespace vorella
