#include "platform/posix/band_scaler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorella {
namespace {

constexpr uint32_t guard = 0x5A5A5A5Au;

// A target with guard rows and columns around it.
struct Target {
  static constexpr int margin = 2;
  int width;
  int height;
  int stride;
  std::vector<uint32_t> buffer;

  Target(int w, int h)
      : width(w),
        height(h),
        stride(w + 2 * margin),
        buffer(static_cast<size_t>(stride) * static_cast<size_t>(h + 2 * margin), guard) {}
  PixelTarget pixels() {
    return {&buffer[static_cast<size_t>(margin * stride + margin)], width, height,
            static_cast<ptrdiff_t>(stride) * 4};
  }
  uint32_t at(int x, int y) const {
    return buffer[static_cast<size_t>((y + margin) * stride + x + margin)];
  }
};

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
      Target once(test.width, test.height);
      const PictureLayout area = scaler.draw(screen->pixels, colours, test.source, once.pixels());
      Target banded(test.width, test.height);
      const int started =
          bands.start(scaler, screen->pixels, colours, test.source, banded.pixels(), band_count);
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

// One band's drawing writes its rows and no other.
TEST(PictureScaler, ADrawKeptToRowsWritesOnlyThem) {
  auto screen = std::make_unique<Screen>();
  PictureScaler::Colours colours{};
  colours.fill(0xFF000000u);
  const PixelArea whole{0, 0, screen_width - 1, screen_height - 1};
  for (const auto mode : {ScaleMode::fill, ScaleMode::whole}) {
    for (const int size : {1080, 407}) {
      PictureScaler scaler;
      scaler.set_layout(layout_picture(size * 4 / 3, size, mode));
      Target target(size * 4 / 3, size);
      const PictureLayout drawn =
          scaler.draw(screen->pixels, colours, whole, target.pixels(), {size / 3, size / 2});
      EXPECT_EQ(drawn.y, size / 3);
      EXPECT_EQ(drawn.height, size / 2 - size / 3);
      for (int y = -Target::margin; y < target.height + Target::margin; ++y) {
        const bool inside = y >= size / 3 && y < size / 2;
        ASSERT_EQ(target.at(target.width / 2, y) != guard, inside) << y;
      }
    }
  }
}

}  // namespace
}  // namespace vorella
