// The page's scaled canvas: shown piece by piece, it always equals the picture scaled whole.
#include "device/picture/scaled_rgba_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "support/random_show_steps.h"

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
    surfaces::RandomShowSteps steps{std::mt19937(11), 20, 40, 1};
    size_t pieces = 0;
    for (int step = 0; step < 120; ++step) {
      steps.step(*screen);
      pieces = std::max(pieces, shown.update(*screen, false).size());
      ASSERT_FALSE(screen->has_changes());
      ASSERT_TRUE(equals_whole_scaling(shown, *screen)) << "step " << step;
    }
    EXPECT_GT(pieces, 2u);  // the twinkles came in pieces
  }
}

}  // namespace
}  // namespace vorella
