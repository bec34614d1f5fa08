#pragma once

#include "device/device.h"

namespace vorella {

// Random numbers: the generator of the device.
inline void reseed_random(Device& device, double seed) {
  device.random.reseed(seed);
}
inline float random_fraction(Device& device) {
  return device.random.next_fraction();
}

}  // namespace vorella
