// The star's outline: its shape, and the fast drawing against the four arcs it stands for.
#include "show/star_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>

#include "support/screen_checks.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::drawn_pixels;
using testing::expect_changes_marked;
using testing::fill_with_noise;
using testing::open_screen;

// The bounding box of the outline as the four arcs draw it around (320, 240).
PixelArea outline_box(int16_t radius) {
  // The box holds offsets from the centre, so that a caller can work out limits for other centres.
  // Radii up to 160 stay on the screen around this point.
  auto screen = open_screen();
  draw_star_outline_by_arcs(*screen, 320, 240, 1, radius);
  // Inside out at first, so that the first pixel found sets all four sides.
  PixelArea box{32767, 32767, -32768, -32768};
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      if (screen->at(x, y) != 0) {
        box.left = static_cast<int16_t>(std::min<int>(box.left, x - 320));
        box.top = static_cast<int16_t>(std::min<int>(box.top, y - 240));
        box.right = static_cast<int16_t>(std::max<int>(box.right, x - 320));
        box.bottom = static_cast<int16_t>(std::max<int>(box.bottom, y - 240));
      }
  return box;
}

// Draws one outline both ways over the same picture and compares the results.
void expect_outline_matches(const Screen& picture, int16_t cx, int16_t cy, int16_t colour,
                            int16_t radius) {
  // Both copies start from the same picture, so any difference between them comes from this one
  // outline.
  auto fast = std::make_unique<Screen>(picture);
  auto literal = std::make_unique<Screen>(picture);
  fast->mark_shown();
  draw_star_outline(*fast, cx, cy, colour, radius);
  draw_star_outline_by_arcs(*literal, cx, cy, colour, radius);
  // An ASSERT leaves only this helper: a mismatch skips the check of the marks, but the caller
  // goes on with its next centre.
  ASSERT_TRUE(fast->pixels == literal->pixels)
      << "radius " << radius << " at " << cx << "," << cy << " colour " << colour;
  expect_changes_marked(picture, *fast);
}

TEST(StarOutline, EveryRadiusAtTheEdgesOfWhereItFits) {
  std::mt19937 random(15);
  auto picture = open_screen();
  fill_with_noise(*picture, random);
  for (int16_t radius = 0; radius <= 160; ++radius) {
    const PixelArea box = outline_box(radius);
    // Colour 0 comes up at every sixteenth radius and draws background over the noise, which would
    // not show on a blank picture.
    const int16_t colour = static_cast<int16_t>(radius % 16);
    // Centres where the outline just fits, and one pixel further where it does not.
    const int fit_left = -box.left;
    const int fit_right = screen_width - 1 - box.right;
    const int fit_top = -box.top;
    const int fit_bottom = screen_height - 1 - box.bottom;
    // With a box from -20 to 20, the leftmost pixel is on column 0 for centre 20 and off the
    // screen for 19; on the right the limits are 619 and 620.
    const std::pair<int, int> centres[] = {
        {320, 240},          {fit_left, 240},        {fit_left - 1, 240},
        {fit_right, 240},    {fit_right + 1, 240},   {320, fit_top},
        {320, fit_top - 1},  {320, fit_bottom},      {320, fit_bottom + 1},
        {fit_left, fit_top}, {fit_right, fit_bottom}};
    for (auto [cx, cy] : centres)
      expect_outline_matches(*picture, static_cast<int16_t>(cx), static_cast<int16_t>(cy), colour,
                             radius);
  }
}

TEST(StarOutline, RandomSequencesMatchTheArcs) {
  std::mt19937 random(1998);
  // The ranges go past the screen on all sides and past the colours 0 to 15, so both ways must
  // treat such input alike.
  std::uniform_int_distribution<int> column(-60, 700);
  std::uniform_int_distribution<int> row(-60, 540);
  std::uniform_int_distribution<int> radius(0, 170);
  std::uniform_int_distribution<int> colour(-1, 17);
  for (int picture = 0; picture < 20; ++picture) {
    auto fast = open_screen();
    fill_with_noise(*fast, random);
    auto literal = std::make_unique<Screen>(*fast);
    // The outlines pile up on one screen before the comparison, so crossing and overdrawing are
    // covered as well.
    for (int outline = 0; outline < 300; ++outline) {
      // Drawn in separate statements, because the order in which the arguments of one call are
      // evaluated is not fixed and the sequence should repeat.
      const auto cx = static_cast<int16_t>(column(random));
      const auto cy = static_cast<int16_t>(row(random));
      const auto c = static_cast<int16_t>(colour(random));
      const auto t = static_cast<int16_t>(radius(random));
      draw_star_outline(*fast, cx, cy, c, t);
      draw_star_outline_by_arcs(*literal, cx, cy, c, t);
    }
    ASSERT_TRUE(fast->pixels == literal->pixels) << picture;
  }
}

TEST(StarOutline, TipsAndCentre) {
  auto screen = std::make_unique<Screen>();
  reset_screen(*screen);
  draw_star_outline(*screen, 100, 100, 3, 0);
  EXPECT_EQ(drawn_pixels(*screen), (std::set<testing::Pixel>{{100, 100}}));
  // Removes the single pixel left at the centre by radius 0, which would fail the last check.
  clear_screen(*screen);
  draw_star_outline(*screen, 100, 100, 3, 20);
  const auto pixels = drawn_pixels(*screen);
  for (auto tip : {testing::Pixel{120, 100}, {80, 100}, {100, 80}, {100, 120}})
    EXPECT_TRUE(pixels.count(tip)) << tip.first << "," << tip.second;
  for (auto [x, y] : pixels) {
    // On a straight side between two tips the distances add up to exactly 20, so a pixel such as
    // (112, 112), with 24, would bulge outwards.
    EXPECT_LE(std::abs(x - 100) + std::abs(y - 100), 20);  // the sides curve inwards
  }
  EXPECT_FALSE(pixels.count({100, 100}));
}

}  // namespace
}  // namespace vorella
