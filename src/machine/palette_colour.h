#pragma once

#include <array>
#include <cstdint>

#include "machine/screen.h"

namespace vorella {

// A palette level (0 to 63) as an 8-bit channel: the top bits repeated below, so that 0 stays
// 0 and 63 becomes 255. Every way the picture leaves the program (window, page, PNG) uses it.
constexpr uint8_t widened_level(uint8_t level) {
  return static_cast<uint8_t>((level << 2) | (level >> 4));
}

struct Rgb8 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

constexpr Rgb8 rgb8_of(const PaletteEntry& entry) {
  return {widened_level(entry.red), widened_level(entry.green), widened_level(entry.blue)};
}

// The 16 slots as pixel values of some 32-bit format: pack turns an Rgb8 into one.
template <class Pack>
std::array<uint32_t, 16> colour_table(const Palette& palette, Pack pack) {
  std::array<uint32_t, 16> colours{};
  for (size_t slot = 0; slot < colours.size(); ++slot) colours[slot] = pack(rgb8_of(palette[slot]));
  return colours;
}

}  // namespace vorella
