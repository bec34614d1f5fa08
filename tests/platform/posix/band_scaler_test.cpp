#include "platform/posix/band_scaler.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/guarded_surface.h"

namespace vorella {
namespace {

using Surface = surfaces::GuardedSurface;

struct Case {
  int width;
  int height;
  ScaleMode mode;
  PixelArea source;
};

// Drawn band by band on the worker, the target ends up as one drawing leaves it; each band
// keeps to its own rows, and together they cover the area's rectangle row by row.
TEST(BandScaler, BandsTogetherAreOneDrawing) {
  auto screen = std::make_unique<Screen>();
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      screen->at(x, y) = static_cast<ColourIndex>((x / 3 + y * 5) % 16);
  PictureScaler::Colours colours{};
  for (size_t slot = 0; slot < 16; ++slot) colours[slot] = 0xFF000000u | (slot * 0x0F0D0Bu);
  const PixelArea whole{0, 0, screen_width - 1, screen_height - 1};
  const PixelArea ring{180, 100, 460, 380};
  const Case cases[] = {{1920, 1080, ScaleMode::fill, whole},  {1920, 1080, ScaleMode::fill, ring},
                        {1920, 1080, ScaleMode::whole, whole}, {725, 407, ScaleMode::fill, whole},
                        {1366, 768, ScaleMode::fill, ring},    {640, 479, ScaleMode::fill, whole},
                        {7, 5, ScaleMode::fill, whole},        {1, 1, ScaleMode::fill, whole}};
  BandScaler bands;
  for (const Case& test : cases) {
    for (const int band_count : {1, 3, 8}) {
      SCOPED_TRACE(testing::Message() << test.width << " x " << test.height << " area from "
                                      << test.source.left << ", " << band_count << " bands");
      PictureScaler scaler;
      scaler.set_layout(layout_picture(test.width, test.height, test.mode));
      Surface once(test.width, test.height);
      const PictureLayout area = scaler.draw(screen->pixels, colours, test.source, once.target());
      Surface banded(test.width, test.height);
      const int started =
          bands.start(scaler, screen->pixels, colours, test.source, banded.target(), band_count);
      ASSERT_EQ(started, std::min(band_count, area.height));
      int next_row = area.y;
      for (int band = 0; band < started; ++band) {
        const PictureLayout part = bands.wait_for_band(band);
        EXPECT_EQ(part.x, area.x);
        EXPECT_EQ(part.width, area.width);
        EXPECT_EQ(part.y, next_row);
        EXPECT_GT(part.height, 0);
        next_row = part.y + part.height;
      }
      bands.finish();
      EXPECT_EQ(next_row, area.y + area.height);
      ASSERT_TRUE(banded.buffer == once.buffer);
    }
  }
}

}  // namespace
}  // namespace vorella
