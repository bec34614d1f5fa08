// The show's fast drawing and searching paths against the literal operations they stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "device/machine/screen.h"
#include "show/dissolve.h"
#include "show/star_cycle.h"
#include "show/star_outline.h"
#include "state/show_state.h"

namespace vorella {
namespace {

struct Quarter {
  float start;
  float end;
  int16_t centre_x;  // where the whole quarter of radius 400 lies on the screen
  int16_t centre_y;
};

constexpr Quarter outline_quarters[] = {
    {0.0f, 1.5707f, 110, 440},
    {1.5707f, 3.1416f, 530, 440},
    {3.1416f, 4.7123f, 530, 40},
    {4.7123f, 6.283f, 110, 40},
};

std::unique_ptr<Screen> open_screen() {
  auto screen = std::make_unique<Screen>();
  reset_screen(*screen);
  return screen;
}

void fill_with_noise(Screen& screen, std::mt19937& random) {
  std::uniform_int_distribution<int> colour(0, 15);
  for (ColourIndex& pixel : screen.pixels) pixel = static_cast<ColourIndex>(colour(random));
}

// Every pixel that the drawing changed lies in the area it marked as changed.
void expect_changes_marked(const Screen& before, const Screen& after) {
  const PixelArea& area = after.changed_area;
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      if (before.at(x, y) != after.at(x, y)) {
        ASSERT_TRUE(x >= area.left && x <= area.right && y >= area.top && y <= area.bottom)
            << x << "," << y;
      }
}

TEST(QuarterArcs, RecordedOffsetsAreThePixelsTheArcSets) {
  auto screen = open_screen();
  std::vector<PixelOffset> offsets;
  for (int r = 0; r <= 400; ++r) {
    for (const Quarter& quarter : outline_quarters) {
      clear_screen(*screen);
      draw_arc(*screen, quarter.centre_x, quarter.centre_y, static_cast<float>(r), quarter.start,
               quarter.end, 7);
      offsets.clear();
      arc_offsets(static_cast<float>(r), quarter.start, quarter.end, offsets);
      std::set<std::pair<int, int>> unique;
      for (const PixelOffset& offset : offsets) {
        const int x = quarter.centre_x + offset.dx;
        const int y = quarter.centre_y + offset.dy;
        ASSERT_TRUE(x >= 0 && x < screen_width && y >= 0 && y < screen_height) << r;
        ASSERT_EQ(screen->at(x, y), 7) << "radius " << r << " at " << x << "," << y;
        unique.insert({x, y});
      }
      ASSERT_EQ(static_cast<size_t>(std::count(screen->pixels.begin(), screen->pixels.end(), 7)),
                unique.size())
          << "radius " << r << ", quarter from " << quarter.start;
    }
  }
}

// The bounding box of the outline as the four arcs draw it around (320, 240).
PixelArea outline_box(int16_t radius) {
  auto screen = open_screen();
  draw_star_outline_by_arcs(*screen, 320, 240, 1, radius);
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
  auto fast = std::make_unique<Screen>(picture);
  auto literal = std::make_unique<Screen>(picture);
  fast->mark_shown();
  draw_star_outline(*fast, cx, cy, colour, radius);
  draw_star_outline_by_arcs(*literal, cx, cy, colour, radius);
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
    const int16_t colour = static_cast<int16_t>(radius % 16);
    // Centres where the outline just fits, and one pixel further where it does not.
    const int fit_left = -box.left;
    const int fit_right = screen_width - 1 - box.right;
    const int fit_top = -box.top;
    const int fit_bottom = screen_height - 1 - box.bottom;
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
  std::uniform_int_distribution<int> column(-60, 700);
  std::uniform_int_distribution<int> row(-60, 540);
  std::uniform_int_distribution<int> radius(0, 170);
  std::uniform_int_distribution<int> colour(-1, 17);
  for (int picture = 0; picture < 20; ++picture) {
    auto fast = open_screen();
    fill_with_noise(*fast, random);
    auto literal = std::make_unique<Screen>(*fast);
    for (int outline = 0; outline < 300; ++outline) {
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

TEST(Dissolve, RowMasksClearWhatTheStyledLinesClear) {
  std::mt19937 random(644);
  for (int picture = 0; picture < 200; ++picture) {
    auto before = open_screen();
    if (picture == 0)
      before->pixels.fill(15);
    else
      fill_with_noise(*before, random);
    for (int16_t phase : {0, 1}) {
      auto fast = std::make_unique<Screen>(*before);
      auto literal = std::make_unique<Screen>(*before);
      fast->mark_shown();
      sweep_half(*fast, phase);
      sweep_half_by_lines(*literal, phase);
      ASSERT_TRUE(fast->pixels == literal->pixels) << picture << " phase " << phase;
      expect_changes_marked(*before, *fast);
    }
  }
}

// Candidate centres as the search draws them (columns 0 to 620, rows 0 to 460), on pictures
// from empty to crowded with small blots.
TEST(FreeSpot, RowScanAgreesWithPixelReads) {
  std::mt19937 random(2601);
  std::uniform_int_distribution<int> column(0, 620);
  std::uniform_int_distribution<int> row(0, 460);
  std::uniform_int_distribution<int> colour(1, 15);
  int free_found = 0;
  int taken_found = 0;
  for (int picture = 0; picture < 60; ++picture) {
    auto screen = open_screen();
    const int blots = picture * 2;
    for (int blot = 0; blot < blots; ++blot) {
      const int x = std::uniform_int_distribution<int>(0, 639)(random);
      const int y = std::uniform_int_distribution<int>(0, 479)(random);
      const int size = std::uniform_int_distribution<int>(1, 4)(random);
      for (int dy = 0; dy < size && y + dy < screen_height; ++dy)
        for (int dx = 0; dx < size && x + dx < screen_width; ++dx)
          screen->at(x + dx, y + dy) = static_cast<ColourIndex>(colour(random));
    }
    for (int candidate = 0; candidate < 100; ++candidate) {
      ShowState fast;
      fast.centre_x = static_cast<int16_t>(column(random));
      fast.centre_y = static_cast<int16_t>(row(random));
      ShowState literal = fast;
      const bool free = probe_square(*screen, fast);
      ASSERT_EQ(free, probe_square_by_reads(*screen, literal))
          << fast.centre_x << "," << fast.centre_y << " on picture " << picture;
      if (free) {
        EXPECT_EQ(fast.probe_dx, literal.probe_dx);
        EXPECT_EQ(fast.probe_dy, literal.probe_dy);
      }
      (free ? free_found : taken_found) += 1;
    }
  }
  // Both answers were met often.
  EXPECT_GT(free_found, 1000);
  EXPECT_GT(taken_found, 1000);
}

TEST(FreeSpot, OnePixelAnywhereInTheSquareTakesIt) {
  // Every position of a single pixel in and just around the square of a centre.
  auto screen = open_screen();
  for (int dy = -26; dy <= 26; ++dy)
    for (int dx = -26; dx <= 26; ++dx) {
      screen->at(100 + dx, 100 + dy) = 9;
      ShowState state;
      state.centre_x = 100;
      state.centre_y = 100;
      ShowState literal = state;
      ASSERT_EQ(probe_square(*screen, state), probe_square_by_reads(*screen, literal))
          << dx << "," << dy;
      EXPECT_EQ(probe_square(*screen, state), std::abs(dx) == 26 || std::abs(dy) == 26);
      screen->at(100 + dx, 100 + dy) = 0;
    }
}

}  // namespace
}  // namespace vorella
