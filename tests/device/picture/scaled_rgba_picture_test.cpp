// The page's scaled canvas: shown piece by piece, it always equals the picture scaled whole.
#include "device/picture/scaled_rgba_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

namespace vorella {
namespace {

bool equals_whole_scaling(const ScaledRgbaPicture& shown, const Screen& screen) {
  auto copy = std::make_unique<Screen>(screen);
  ScaledRgbaPicture whole;
  whole.resize(shown.width(), shown.height());
  whole.update(*copy, true);
  return std::memcmp(
             shown.bytes(), whole.bytes(),
             static_cast<size_t>(shown.width()) * static_cast<size_t>(shown.height()) * 4) == 0;
}

// Upwards by whole and split pixels, and downwards: twinkles of slots held in a few scattered
// places, rings across tile edges, and the dissolve's lines.
TEST(ScaledRgbaPicture, ChangedAreasAndRecolouredSlotsKeepTheCanvasExact) {
  for (const auto& [width, height] : {std::pair{1440, 1080}, {1366, 768}, {500, 375}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    auto screen = std::make_unique<Screen>();
    reset_screen(*screen);
    ScaledRgbaPicture shown;
    shown.resize(width, height);
    std::mt19937 random(11);
    auto pick = [&](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    size_t pieces = 0;
    for (int step = 0; step < 120; ++step) {
      switch (pick(0, 3)) {
        case 0:  // a small ring
          draw_arc(*screen, static_cast<int16_t>(pick(-20, 660)),
                   static_cast<int16_t>(pick(-20, 500)), static_cast<float>(pick(0, 40)), 0.0f,
                   6.283f, static_cast<int16_t>(pick(1, 15)));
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
      pieces = std::max(pieces, shown.update(*screen, false).size());
      ASSERT_FALSE(screen->has_changes());
      ASSERT_TRUE(equals_whole_scaling(shown, *screen)) << "step " << step;
    }
    EXPECT_GT(pieces, 2u);  // the twinkles came in pieces
  }
}

}  // namespace
}  // namespace vorella
