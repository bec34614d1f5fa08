// A palette level as an 8-bit channel, and the colour table built from it.
#include "machine/palette_colour.h"

#include <gtest/gtest.h>

namespace vorella {
namespace {

TEST(PaletteColour, LevelsWidenWithTheTopBitsRepeated) {
  const std::vector<std::pair<uint8_t, uint8_t>> cases{{0, 0},    {1, 4},    {16, 65},  {21, 85},
                                                       {42, 170}, {48, 195}, {62, 251}, {63, 255}};
  for (const auto& [level, channel] : cases) EXPECT_EQ(widened_level(level), channel) << +level;
}

TEST(PaletteColour, TableHasEachSlotInTheFormatAsked) {
  Palette palette = default_palette;
  palette[3] = {63, 21, 0};
  const auto table = colour_table(
      palette, [](Rgb8 c) { return uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue; });
  EXPECT_EQ(table[0], 0x000000u);
  EXPECT_EQ(table[3], 0xFF5500u);
  EXPECT_EQ(table[15], 0xFFFFFFu);
}

}  // namespace
}  // namespace vorella
