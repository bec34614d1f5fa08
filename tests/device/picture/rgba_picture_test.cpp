// The page's canvas picture: shown piece by piece, it always equals the picture converted whole.
#include "device/picture/rgba_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "support/random_show_steps.h"

namespace vorella {
namespace {

// What the canvas would hold if the whole picture were converted now.
bool equals_whole_conversion(const RgbaPicture& shown, const Screen& screen) {
  auto copy = std::make_unique<Screen>(screen);
  auto whole = std::make_unique<RgbaPicture>();
  whole->update(*copy, true);
  return std::memcmp(shown.bytes(), whole->bytes(), screen_width * screen_height * 4) == 0;
}

TEST(WebPicture, ChangedAreasAndRecolouredSlotsKeepTheCanvasExact) {
  auto screen = std::make_unique<Screen>();
  reset_screen(*screen);
  auto shown = std::make_unique<RgbaPicture>();
  surfaces::RandomShowSteps steps{std::mt19937(7), 50, 140, 0};
  for (int step = 0; step < 300; ++step) {
    steps.step(*screen);
    shown->update(*screen, false);
    ASSERT_FALSE(screen->has_changes());
    ASSERT_TRUE(equals_whole_conversion(*shown, *screen)) << "step " << step;
  }
}

TEST(WebPicture, LevelsWidenLikeTheLiveWindow) {
  auto screen = std::make_unique<Screen>();
  reset_screen(*screen);
  set_palette_slot(*screen, 0, 1 + 32 * 256 + 63 * 65536);
  auto shown = std::make_unique<RgbaPicture>();
  shown->update(*screen, true);
  const uint8_t* first = shown->bytes();
  EXPECT_EQ(first[0], 4);    // (1 << 2) | (1 >> 4)
  EXPECT_EQ(first[1], 130);  // (32 << 2) | (32 >> 4)
  EXPECT_EQ(first[2], 255);
  EXPECT_EQ(first[3], 255);  // opaque
}

}  // namespace
}  // namespace vorella
