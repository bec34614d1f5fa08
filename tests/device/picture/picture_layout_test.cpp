/*
 * Checks where a 4:3 picture lands on a surface of a given size, and which bars fill the rest. A
 * sweep over many sizes tests the geometric rules, and a table of common screens then pins exact
 * numbers. The bars are computed from a finished layout and the same surface size, so their test
 * counts how often the two together touch each pixel. Empty surfaces and the text form of the
 * scale mode come last.
 */
#include "device/picture/picture_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vorella {
namespace {

// Every surface from 1 x 1 to 800 x 800: the rectangle lies inside, is centred, keeps 4:3 to
// within a pixel and, for the fill, touches two opposite edges.
TEST(PictureLayout, EverySurfaceUpTo800HoldsACentredFourByThreePicture) {
  for (ScaleMode mode : {ScaleMode::fill, ScaleMode::whole}) {
    for (int w = 1; w <= 800; ++w) {
      for (int h = 1; h <= 800; ++h) {
        const PictureLayout layout = layout_picture(w, h, mode);
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        ASSERT_GE(layout.width, 1);
        ASSERT_GE(layout.height, 1);
        ASSERT_GE(layout.x, 0);
        ASSERT_GE(layout.y, 0);
        ASSERT_LE(layout.x + layout.width, w);
        ASSERT_LE(layout.y + layout.height, h);
        // Integer halving puts an odd spare pixel on the right or bottom: 725 - 542 leaves 183, so
        // 91 columns go left and 92 right.
        ASSERT_EQ(layout.x, (w - layout.width) / 2);
        ASSERT_EQ(layout.y, (h - layout.height) / 2);
        if (layout.width > 1 && layout.height > 1) {
          // Cross-multiplied to stay in integers. Rounding a side leaves a small remainder: 542 x
          // 407 gives 1626 against 1628.
          ASSERT_LT(std::abs(layout.width * 3 - layout.height * 4), 4);
        }
        // Whole mode may leave a margin on all four sides, but only from 640 x 480 up; below that
        // it must touch two edges as the fill does.
        const bool whole_fits = mode == ScaleMode::whole && w >= 640 && h >= 480;
        if (!whole_fits) {
          ASSERT_TRUE(layout.width == w || layout.height == h);
        }
      }
    }
  }
}

TEST(PictureLayout, CommonScreens) {
  struct Case {
    int width, height;
    ScaleMode mode;
    PictureLayout expected;
  };
  // Fill at 725 x 407: 407 * 4 / 3 is cut to 542. Whole at 1920 x 1080: 1080 / 480 is cut to 2,
  // giving 1280 x 960.
  const Case cases[] = {
      {1920, 1080, ScaleMode::fill, {240, 0, 1440, 1080}},
      {1366, 768, ScaleMode::fill, {171, 0, 1024, 768}},
      {1600, 900, ScaleMode::fill, {200, 0, 1200, 900}},
      {1280, 800, ScaleMode::fill, {107, 0, 1066, 800}},
      {640, 480, ScaleMode::fill, {0, 0, 640, 480}},
      {725, 407, ScaleMode::fill, {91, 0, 542, 407}},
      {1, 1, ScaleMode::fill, {0, 0, 1, 1}},
      {1920, 1080, ScaleMode::whole, {320, 60, 1280, 960}},
      {3840, 2160, ScaleMode::whole, {640, 120, 2560, 1920}},
      {639, 479, ScaleMode::whole, {0, 0, 638, 479}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(layout_picture(c.width, c.height, c.mode), c.expected);
  }
}

// The bars and the picture cover every pixel of the surface once, whatever the layout.
TEST(PictureLayout, BarsCoverTheRestOfTheSurfaceOnce) {
  const int sizes[][2] = {{1, 1},      {640, 480},   {700, 480}, {640, 500},  {725, 407},
                          {1366, 768}, {1920, 1080}, {300, 900}, {1300, 1000}};
  for (ScaleMode mode : {ScaleMode::fill, ScaleMode::whole}) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
      const PictureLayout picture = layout_picture(size[0], size[1], mode);
      const PictureBars found = bars_beside(picture, size[0], size[1]);
      std::vector<int> covered(static_cast<size_t>(size[0] * size[1]), 0);
      // A failed ASSERT leaves only this lambda, not the test. The bounds check stands before the
      // increment so that a bad part cannot write outside the vector.
      auto cover = [&](const PictureLayout& part) {
        ASSERT_FALSE(part.empty());
        for (int y = part.y; y < part.y + part.height; ++y)
          for (int x = part.x; x < part.x + part.width; ++x) {
            ASSERT_TRUE(x >= 0 && x < size[0] && y >= 0 && y < size[1]) << x << ", " << y;
            ++covered[static_cast<size_t>(y * size[0] + x)];
          }
      };
      cover(picture);
      for (int bar = 0; bar < found.count; ++bar) cover(found.bars[static_cast<size_t>(bar)]);
      // A count of 0 would be a gap, 2 an overlap between a bar and the picture or another bar.
      EXPECT_TRUE(std::all_of(covered.begin(), covered.end(), [](int n) { return n == 1; }));
    }
  }
  EXPECT_EQ(bars_beside({0, 0, 640, 480}, 640, 480).count, 0);
}

// A side of zero or less gives an empty layout, and a null setting falls back to fill.
TEST(PictureLayout, EmptySurfaceAndSetting) {
  EXPECT_TRUE(layout_picture(0, 480, ScaleMode::fill).empty());
  EXPECT_TRUE(layout_picture(640, -1, ScaleMode::whole).empty());
  EXPECT_EQ(scale_mode_from(nullptr), ScaleMode::fill);
  EXPECT_EQ(scale_mode_from("whole"), ScaleMode::whole);
  EXPECT_EQ(scale_mode_from("fill"), ScaleMode::fill);
}

}  // namespace
}  // namespace vorella
