// The page's canvas picture: shown piece by piece, it always equals the picture converted whole.
#include "device/picture/rgba_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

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
  std::mt19937 random(7);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int step = 0; step < 300; ++step) {
    switch (pick(0, 3)) {
      case 0:  // a ring
        draw_arc(*screen, static_cast<int16_t>(pick(-50, 690)),
                 static_cast<int16_t>(pick(-50, 530)), static_cast<float>(pick(0, 140)), 0.0f,
                 6.283f, static_cast<int16_t>(pick(0, 15)));
        break;
      case 1:  // a twinkle
        set_palette_slot(*screen, static_cast<int16_t>(pick(0, 15)),
                         pick(0, 63) + pick(0, 63) * 256 + pick(0, 63) * 65536);
        break;
      case 2:  // a dissolve line
        draw_styled_line(*screen, static_cast<int16_t>(pick(0, 639)), 0,
                         static_cast<int16_t>(pick(0, 639)), 479, 0, 0x5555);
        break;
      default:  // a frame with nothing new
        break;
    }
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
