#include "device/picture/present_area.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorella {
namespace {

std::unique_ptr<Screen> picture() {
  return std::make_unique<Screen>();
}

// A recoloured slot is shown again on every row that holds it, and only those rows.
TEST(PresentArea, ARecolouredSlotTakesEveryRowThatHoldsIt) {
  auto screen = picture();
  screen->mark_shown();
  screen->at(10, 40) = 5;
  screen->at(600, 300) = 5;
  screen->at(3, 400) = 6;
  screen->mark_shown();
  EXPECT_TRUE(area_to_present(*screen).empty());
  screen->changed_slots = 1u << 5;
  const PixelArea rows = area_to_present(*screen);
  EXPECT_EQ(rows.left, 0);
  EXPECT_EQ(rows.right, screen_width - 1);
  EXPECT_EQ(rows.top, 40);
  EXPECT_EQ(rows.bottom, 300);
  screen->mark_changed(100, 350, 120, 420);
  const PixelArea both = area_to_present(*screen);
  EXPECT_EQ(both.top, 40);
  EXPECT_EQ(both.bottom, 420);
  screen->mark_shown();
  screen->changed_slots = 1u << 9;  // a slot that no pixel holds
  EXPECT_TRUE(area_to_present(*screen).empty());
}

// In pieces: the changed area, and per band of 32 rows each run of 32-pixel tiles holding
// the slot, from the band's first such row to its last; nothing where the slot is not.
TEST(PresentArea, ARecolouredSlotInPiecesTakesOnlyTheTilesThatHoldIt) {
  auto screen = picture();
  screen->at(10, 40) = 5;    // band 1, tile 0
  screen->at(40, 50) = 5;    // band 1, tile 1: one run with tile 0
  screen->at(200, 35) = 5;   // band 1, tile 6: a run of its own, with the band's rows
  screen->at(639, 479) = 5;  // the last band's last tile
  screen->at(300, 200) = 6;  // a slot kept
  screen->mark_shown();
  screen->changed_slots = 1u << 5;
  screen->mark_changed(100, 350, 120, 420);
  const PresentAreas areas = areas_to_present(*screen);
  const std::vector<PixelArea> pieces(areas.begin(), areas.end());
  const std::vector<PixelArea> expected{
      {100, 350, 120, 420}, {0, 35, 63, 50}, {192, 35, 223, 50}, {608, 479, 639, 479}};
  EXPECT_EQ(pieces, expected);
  screen->mark_shown();
  screen->changed_slots = 1u << 9;
  EXPECT_EQ(areas_to_present(*screen).count, 0u);
  screen->changed_slots = 0;
  screen->mark_changed(1, 2, 3, 4);
  const PresentAreas changed = areas_to_present(*screen);
  ASSERT_EQ(changed.count, 1u);
  EXPECT_EQ(changed.areas[0], (PixelArea{1, 2, 3, 4}));
}

}  // namespace
}  // namespace vorella
