// The page's colours: each 6-bit level widened as the live window and the renderer's PNG have it.
#include "device/picture/rgba_colours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace vorella {
namespace {

TEST(RgbaColours, LevelsWidenLikeTheLiveWindow) {
  auto screen = std::make_unique<Screen>();
  reset_screen(*screen);
  set_palette_slot(*screen, 0, 1 + 32 * 256 + 63 * 65536);
  std::vector<uint32_t> pixels(static_cast<size_t>(screen_width) * screen_height);
  copy_rgba_picture(*screen, pixels.data());
  uint8_t first[4];
  std::memcpy(first, pixels.data(), 4);
  EXPECT_EQ(first[0], 4);    // (1 << 2) | (1 >> 4)
  EXPECT_EQ(first[1], 130);  // (32 << 2) | (32 >> 4)
  EXPECT_EQ(first[2], 255);
  EXPECT_EQ(first[3], 255);  // opaque
}

}  // namespace
}  // namespace vorella
