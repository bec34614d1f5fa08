#include "device/picture/picture_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "support/guarded_surface.h"

namespace vorella {
namespace {

constexpr uint32_t black = 0xFF000000u;
constexpr uint32_t white = 0xFFFFFFFFu;
constexpr uint32_t guard = surfaces::GuardedSurface::guard;

using Surface = surfaces::GuardedSurface;

PictureScaler::Colours two_colours(uint32_t zero, uint32_t one) {
  PictureScaler::Colours colours{};
  colours.fill(zero);
  colours[1] = one;
  return colours;
}

// The picture held on the heap: a test makes several.
std::unique_ptr<Screen> picture() {
  return std::make_unique<Screen>();
}

const PixelArea whole{0, 0, screen_width - 1, screen_height - 1};

int channel(uint32_t colour, int n) {
  return static_cast<int>((colour >> (8 * n)) & 0xFF);
}

TEST(PictureScaler, WritesTheWholeLayoutAndNothingElseOnAnySurface) {
  const auto screen = picture();
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      screen->at(x, y) = static_cast<ColourIndex>((x * 7 + y * 3) % 16);
  PictureScaler::Colours colours{};
  for (size_t slot = 0; slot < 16; ++slot) colours[slot] = 0xFF000000u | (slot * 0x0F0F0Fu);
  const int sizes[][2] = {{1, 1},     {2, 1},      {1, 2},      {7, 5},     {100, 75},
                          {320, 240}, {639, 479},  {640, 479},  {640, 480}, {641, 481},
                          {725, 407}, {1366, 768}, {1920, 1080}};
  for (ScaleMode mode : {ScaleMode::fill, ScaleMode::whole}) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
      Surface surface(size[0], size[1]);
      PictureScaler scaler;
      const PictureLayout layout = layout_picture(size[0], size[1], mode);
      scaler.set_layout(layout);
      EXPECT_EQ(scaler.draw(screen->pixels, colours, whole, surface.target()), layout);
      for (size_t i = 0; i < surface.buffer.size(); ++i) {
        if (!surface.inside(i)) {
          ASSERT_EQ(surface.buffer[i], guard) << "written outside the surface at " << i;
        }
      }
      for (int y = 0; y < size[1]; ++y) {
        for (int x = 0; x < size[0]; ++x) {
          const bool in_picture = x >= layout.x && x < layout.x + layout.width && y >= layout.y &&
                                  y < layout.y + layout.height;
          ASSERT_EQ(surface.at(x, y) == guard, !in_picture) << x << ", " << y;
        }
      }
    }
  }
}

// A layout that pokes out of the target (a caller's mistake) is cut at the target's edge.
TEST(PictureScaler, ClipsToTheTarget) {
  const auto screen = picture();
  Surface surface(500, 300);
  PictureScaler scaler;
  scaler.set_layout({-70, 20, 640, 480});
  EXPECT_EQ(scaler.draw(screen->pixels, two_colours(black, white), whole, surface.target()),
            (PictureLayout{0, 20, 500, 280}));
  for (size_t i = 0; i < surface.buffer.size(); ++i) {
    if (!surface.inside(i)) {
      ASSERT_EQ(surface.buffer[i], guard);
    }
  }
}

// Sharp scaling: a one-pixel vertical line at any column covers exactly the scale's width of
// target columns (blended columns counted by their share), with at most two blended columns,
// one at each edge; a one-colour picture keeps its colour exactly.
TEST(PictureScaler, OnePixelLinesAreEquallyWideWherever) {
  for (int width : {640, 800, 1024, 1066, 1200, 1440, 1451, 2880}) {
    const int height = width * 3 / 4;
    SCOPED_TRACE(testing::Message() << "width " << width);
    PictureScaler scaler;
    scaler.set_layout({0, 0, width, height});
    Surface surface(width, height);
    const double scale = width / 640.0;
    for (int line = 0; line < screen_width; line += 23) {
      const auto screen = picture();
      for (int y = 0; y < screen_height; ++y) screen->at(line, y) = 1;
      scaler.draw(screen->pixels, two_colours(black, white), whole, surface.target());
      int blended = 0;
      double covered = 0;
      for (int x = 0; x < width; ++x) {
        const int level = channel(surface.at(x, height / 2), 0);
        covered += level / 255.0;
        if (level != 0 && level != 255) ++blended;
        ASSERT_EQ(channel(surface.at(x, height / 2), 3), 255);  // a shared byte stays put
      }
      ASSERT_LE(blended, 2) << "line at " << line;
      ASSERT_NEAR(covered, scale, 2.0 / 256) << "line at " << line;
    }
  }
}

// At 1440 wide (2.25 target pixels a picture pixel) the edge between picture columns 0 and 1
// lies a quarter into target column 2: that column is a quarter of the one, three quarters of
// the other; columns 0, 1 and 3 are pure, and the next edge halves column 4. Rows alike at
// 1080 high.
TEST(PictureScaler, TheSplitEdgeIsBlendedByTheShareEachSideCovers) {
  const auto screen = picture();
  for (int y = 0; y < screen_height; ++y) screen->at(1, y) = 1;
  PictureScaler scaler;
  scaler.set_layout({0, 0, 1440, 1080});
  Surface surface(1440, 1080);
  scaler.draw(screen->pixels, two_colours(0xFF000000u, 0xFFC88040u), whole, surface.target());
  EXPECT_EQ(surface.at(0, 7), 0xFF000000u);
  EXPECT_EQ(surface.at(1, 7), 0xFF000000u);
  EXPECT_EQ(surface.at(3, 7), 0xFFC88040u);
  EXPECT_EQ(channel(surface.at(4, 7), 0), 0x20);
  EXPECT_EQ(surface.at(5, 7), 0xFF000000u);
  const uint32_t split = surface.at(2, 7);
  EXPECT_EQ(channel(split, 0), 0x30);  // 0x40 * 3 / 4
  EXPECT_EQ(channel(split, 1), 0x60);
  EXPECT_EQ(channel(split, 2), 0x96);
  EXPECT_EQ(channel(split, 3), 0xFF);

  const auto rows = picture();
  for (int x = 0; x < screen_width; ++x) rows->at(x, 1) = 1;
  scaler.draw(rows->pixels, two_colours(black, white), whole, surface.target());
  EXPECT_EQ(surface.at(9, 1), black);
  EXPECT_EQ(channel(surface.at(9, 2), 0), 191);  // three quarters of 255, rounded
  EXPECT_EQ(surface.at(9, 3), white);
  EXPECT_EQ(channel(surface.at(9, 4), 0), 128);  // the edge at 4.5: half and half
  EXPECT_EQ(surface.at(9, 5), black);
}

TEST(PictureScaler, WholeMultiplesAreExactBlocks) {
  const auto screen = picture();
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x) screen->at(x, y) = static_cast<ColourIndex>((x ^ y) & 1);
  PictureScaler scaler;
  const PictureLayout layout = layout_picture(1920, 1080, ScaleMode::whole);
  scaler.set_layout(layout);
  Surface surface(1920, 1080);
  scaler.draw(screen->pixels, two_colours(black, white), whole, surface.target());
  for (int y = 0; y < layout.height; ++y)
    for (int x = 0; x < layout.width; ++x)
      ASSERT_EQ(surface.at(layout.x + x, layout.y + y), ((x / 2) ^ (y / 2)) & 1 ? white : black);
}

// Below 640 x 480 every target pixel is the average of what it covers: a one-pixel
// checkerboard halved is an even grey, and one colour stays exactly that colour.
TEST(PictureScaler, SmallerSurfacesAverageTheAreaCovered) {
  const auto checkerboard = picture();
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x) checkerboard->at(x, y) = (x ^ y) & 1;
  const auto plain = picture();
  std::fill(plain->pixels.begin(), plain->pixels.end(), ColourIndex{1});
  for (const auto& size : {std::array{320, 240}, std::array{160, 120}, std::array{1, 1}}) {
    SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
    PictureScaler scaler;
    scaler.set_layout({0, 0, size[0], size[1]});
    Surface surface(size[0], size[1]);
    scaler.draw(checkerboard->pixels, two_colours(black, white), whole, surface.target());
    for (int y = 0; y < size[1]; ++y)
      for (int x = 0; x < size[0]; ++x) ASSERT_EQ(surface.at(x, y), 0xFF808080u) << x << ", " << y;
  }
  // Sizes with no whole ratio, 542 x 407 the screensaver preview's picture.
  for (const auto& size : {std::array{542, 407}, std::array{100, 75}, std::array{3, 2}}) {
    SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
    PictureScaler scaler;
    scaler.set_layout({0, 0, size[0], size[1]});
    Surface surface(size[0], size[1]);
    scaler.draw(plain->pixels, two_colours(black, 0x12345678u), whole, surface.target());
    for (int y = 0; y < size[1]; ++y)
      for (int x = 0; x < size[0]; ++x) ASSERT_EQ(surface.at(x, y), 0x12345678u);
  }
}

// One changed picture pixel is drawn again exactly where the full drawing changes: the
// rectangle the scaler reports is the bounding box of the target pixels that differ (upwards,
// where every share is visible), and holds them all (downwards, where a share can round away).
TEST(PictureScaler, OneChangedPixelMapsToTheTargetPixelsItReaches) {
  const int points[][2] = {{0, 0}, {1, 1}, {320, 240}, {639, 479}, {638, 0}, {5, 478}};
  for (const auto& size : {std::array{1440, 1080}, std::array{1366, 768}, std::array{640, 480},
                           std::array{1280, 960}, std::array{725, 407}, std::array{100, 75}}) {
    const PictureLayout layout = layout_picture(size[0], size[1], ScaleMode::fill);
    const bool upwards = layout.width >= screen_width;
    PictureScaler scaler;
    scaler.set_layout(layout);
    for (const auto& point : points) {
      SCOPED_TRACE(testing::Message()
                   << size[0] << " x " << size[1] << " at " << point[0] << ", " << point[1]);
      const auto screen = picture();
      Surface before(size[0], size[1]);
      scaler.draw(screen->pixels, two_colours(black, white), whole, before.target());
      Surface after = before;
      screen->at(point[0], point[1]) = 1;
      const PixelArea one{static_cast<int16_t>(point[0]), static_cast<int16_t>(point[1]),
                          static_cast<int16_t>(point[0]), static_cast<int16_t>(point[1])};
      const PictureLayout drawn =
          scaler.draw(screen->pixels, two_colours(black, white), one, after.target());
      EXPECT_EQ(drawn, scaler.target_area(one));
      int left = size[0], top = size[1], right = -1, bottom = -1;
      for (int y = 0; y < size[1]; ++y) {
        for (int x = 0; x < size[0]; ++x) {
          if (after.at(x, y) == before.at(x, y)) continue;
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
      // Whatever the one-pixel drawing gave is what a whole drawing gives.
      Surface full(size[0], size[1]);
      scaler.draw(screen->pixels, two_colours(black, white), whole, full.target());
      ASSERT_TRUE(full.buffer == after.buffer);
      if (right < 0) {
        EXPECT_FALSE(upwards);
        continue;
      }
      EXPECT_GE(left, drawn.x);
      EXPECT_GE(top, drawn.y);
      EXPECT_LT(right, drawn.x + drawn.width);
      EXPECT_LT(bottom, drawn.y + drawn.height);
      if (upwards) {
        EXPECT_EQ((PictureLayout{left, top, right - left + 1, bottom - top + 1}), drawn);
      }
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
      Surface surface(size * 4 / 3, size);
      const PictureLayout drawn =
          scaler.draw(screen->pixels, colours, whole, surface.target(), {size / 3, size / 2});
      EXPECT_EQ(drawn.y, size / 3);
      EXPECT_EQ(drawn.height, size / 2 - size / 3);
      for (int y = -Surface::margin; y < surface.height + Surface::margin; ++y) {
        const bool inside = y >= size / 3 && y < size / 2;
        ASSERT_EQ(surface.at(surface.width / 2, y) != guard, inside) << y;
      }
    }
  }
}

// A target that holds only a band of the surface (the picture's columns, a few rows from
// some row on) gets exactly the surface's pixels there, band by band, and nothing beside.
TEST(PictureScaler, ABandTargetGetsTheSurfacePixelsOfItsPlace) {
  const auto screen = picture();
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      screen->at(x, y) = static_cast<ColourIndex>((x / 3 + y * 5) % 16);
  PictureScaler::Colours colours{};
  for (size_t slot = 0; slot < 16; ++slot) colours[slot] = 0xFF000000u | (slot * 0x0B0D11u);
  const PixelArea part{101, 37, 402, 300};
  for (const auto mode : {ScaleMode::fill, ScaleMode::whole}) {
    for (const auto& size : {std::array{1920, 1080}, std::array{1366, 768}, std::array{725, 407},
                             std::array{300, 500}}) {
      for (const PixelArea& area : {whole, part}) {
        for (const int rows : {1, 17, 45}) {
          SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1] << ", " << rows
                                          << " rows, from " << area.left << ", " << area.top);
          PictureScaler scaler;
          const PictureLayout layout = layout_picture(size[0], size[1], mode);
          scaler.set_layout(layout);
          Surface full(size[0], size[1]);
          const PictureLayout expected = scaler.draw(screen->pixels, colours, area, full.target());
          int drawn_rows = 0;
          for (int top = expected.y; top < expected.y + expected.height; top += rows) {
            Surface band(layout.width, rows);
            PixelTarget target = band.target();
            target.x = layout.x;
            target.y = top;
            const PictureLayout drawn =
                scaler.draw(screen->pixels, colours, area, target, {top, top + rows});
            ASSERT_EQ(drawn.x, expected.x);
            ASSERT_EQ(drawn.width, expected.width);
            ASSERT_EQ(drawn.y, top);
            drawn_rows += drawn.height;
            for (size_t i = 0; i < band.buffer.size(); ++i) {
              if (!band.inside(i)) {
                ASSERT_EQ(band.buffer[i], guard) << "written outside the band at " << i;
              }
            }
            for (int y = 0; y < rows; ++y)
              for (int x = 0; x < layout.width; ++x) {
                const bool in_area = y < drawn.height && x + layout.x >= drawn.x &&
                                     x + layout.x < drawn.x + drawn.width;
                ASSERT_EQ(band.at(x, y), in_area ? full.at(x + layout.x, y + top) : guard)
                    << x + layout.x << ", " << y + top;
              }
          }
          EXPECT_EQ(drawn_rows, expected.height);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vorella
