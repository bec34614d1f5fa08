/*
 * Runs show_title on a virtual device and checks what it drew and how long it waited. The text
 * rows are copied from a service callback at the first clock reading, because no drawn pixel is
 * left once the call returns.
 */
#include "screens/title_screen.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace vorella {
namespace {

using testing::row_text;
using testing::VirtualDevice;

TEST(TitleScreen, TextsInTheirCellsAndTheWait) {
  VirtualDevice device;
  std::optional<std::array<std::string, 3>> shown;
  device.platform.on_service = [&](const Screen& screen, ServiceReason reason) {
    if (reason == ServiceReason::clock_reading && !shown)
      shown = std::array<std::string, 3>{row_text(screen, 7), row_text(screen, 14),
                                         row_text(screen, 27)};
  };
  device.platform.clock_hundredths = 8'639'900;  // 23:59:59.00: the wait crosses midnight
  show_title(*device);
  ASSERT_TRUE(shown);
  EXPECT_EQ((*shown)[0], std::string(34, ' ') + " Vorella");
  EXPECT_EQ((*shown)[1], std::string(23, ' ') + std::string(notice_text));
  EXPECT_EQ((*shown)[2], std::string(9, ' ') + std::string(key_line_text));
  EXPECT_EQ(device->screen.palette[0], (PaletteEntry{0, 0, 24}));
  EXPECT_EQ(device->screen.text_colour, 3);
  EXPECT_TRUE(testing::drawn_pixels(device->screen).empty());
  // With 8,640,000 hundredths in a day, 201 readings take the clock from 8,639,900 to 101:
  // 8,639,900 + 201 - 8,640,000.
  EXPECT_EQ(device.platform.clock_readings, 201);
  EXPECT_EQ(device.platform.clock_hundredths, 101);
}

}  // namespace
}  // namespace vorella
