#include "device/picture/present_area.h"

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace vorella
