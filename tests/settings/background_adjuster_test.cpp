/*
 * Drives adjust_background with queued keys on a virtual device and checks the palette, the screen
 * strip, the state and the settings file afterwards. The fixture fills the strip with a pattern,
 * writes a settings file and sets matching levels; a test then queues its keys before the call
 * that consumes them. A service callback samples the screen at each key read, while the panel is
 * visible. The last test checks the level arithmetic alone.
 */
#include "settings/background_adjuster.h"

#include <gtest/gtest.h>

#include "settings/settings_format.h"
#include "state/background_value.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::error_of;
using testing::read_file;
using testing::row_text;
using testing::TempFolder;
using testing::VirtualDevice;
using testing::write_file;

struct AdjusterTest : ::testing::Test {
  TempFolder folder;
  const std::string ini = folder / "VORELLA.INI";
  VirtualDevice device{folder, true};
  ShowState state;
  std::array<ColourIndex, 640 * 480> picture{};
  std::vector<std::pair<std::string, std::string>> panels;  // rows 29 and 30 at each key read

  // The pattern and its copy in picture show whether the rows under the panel come back exactly; a
  // blank strip would hide a missing restore.
  AdjusterTest() {
    device.open();
    for (int y = 400; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        device->screen.at(x, y) = static_cast<ColourIndex>((x / 3 + y) % 16);
    picture = device->screen.pixels;
    write_file(ini, "5 12 40\r\n");
    start_with({5, 12, 40});
    device.platform.on_service = [&](const Screen& screen, ServiceReason reason) {
      if (reason == ServiceReason::key_read)
        panels.emplace_back(row_text(screen, 29), row_text(screen, 30));
    };
  }
  // Sets the levels and the value derived from them together, so that the two agree when the
  // adjuster opens.
  void start_with(BackgroundLevels levels) {
    state.background_levels = levels;
    state.background_value = background_value_of(levels);
  }
  void type(std::string_view keys) {
    for (char key : keys) device->keyboard.queue.push({static_cast<uint8_t>(key), 0});
  }
  PaletteEntry slot(int index) { return device->screen.palette[static_cast<size_t>(index)]; }
};

TEST_F(AdjusterTest, KeysChangeTheBackgroundLiveAndEnterSaves) {
  device->screen.palette[1] = {1, 2, 3};
  // Red counts single units, green 256s and blue 65536s, so this value must come back as palette
  // entry {7, 8, 9} after Enter.
  state.slot_one_value = 7 + 8 * 256 + 9 * 65536;
  type("rrrgB\r");
  std::vector<PaletteEntry> slot_zero_at_reads;
  // Replaces the fixture's callback, so it has to collect the panel rows itself.
  device.platform.on_service = [&](const Screen& screen, ServiceReason reason) {
    if (reason != ServiceReason::key_read) return;
    slot_zero_at_reads.push_back(screen.palette[0]);
    panels.emplace_back(row_text(screen, 29), row_text(screen, 30));
    EXPECT_EQ(screen.palette[1], (PaletteEntry{55, 55, 0}));
    for (int x = 0; x < 640; ++x) EXPECT_EQ(screen.at(x, 463), 0);  // strip blanked, no text there
  };
  adjust_background(*device, state);
  EXPECT_EQ(state.background_levels, (BackgroundLevels{8, 13, 39}));
  EXPECT_EQ(state.background_value, background_value_of({8, 13, 39}));
  // Six keys give six reads. The first sees slot 0 still black, since it is written only after a
  // key; then r takes red from 5 to 6, 7 and 8, g takes green to 13 and B takes blue to 39.
  EXPECT_EQ((std::vector<PaletteEntry>{slot_zero_at_reads.begin(), slot_zero_at_reads.end()}),
            (std::vector<PaletteEntry>{
                {0, 0, 0}, {6, 12, 40}, {7, 12, 40}, {8, 12, 40}, {8, 13, 40}, {8, 13, 39}}));
  EXPECT_EQ(panels.front().first,
            "  R  G  B    Use keys r, g, or b (lower case) to brighten background,");
  EXPECT_EQ(panels.front().second,
            "  5 12 40    R, G, or B (upper case) to darken, press Enter when done.");
  EXPECT_EQ(panels.back().second.substr(0, 9), "  8 13 39");
  EXPECT_EQ(device->screen.pixels, picture);  // the strip restored exactly
  EXPECT_EQ(read_file(ini), format_settings_line({8, 13, 39}));
  EXPECT_EQ(slot(1), (PaletteEntry{7, 8, 9}));
  EXPECT_EQ(slot(0), (PaletteEntry{8, 13, 39}));
  ASSERT_EQ(device.platform.tones.size(), 1u);  // one beep per opening
  EXPECT_NEAR(device.platform.tones[0].frequency_hz, 700.2, 0.05);
}

TEST_F(AdjusterTest, EnterFirstSavesUnchangedAndLeavesSlotZero) {
  device->screen.palette[0] = {1, 1, 1};
  type("\r");
  adjust_background(*device, state);
  // Opening the panel does not write slot 0, and Enter as the first key leaves it alone too.
  EXPECT_EQ(slot(0), (PaletteEntry{1, 1, 1}));
  EXPECT_EQ(slot(1), (PaletteEntry{0, 0, 0}));  // the twinkle has not coloured slot 1 yet
  EXPECT_EQ(read_file(ini), format_settings_line({5, 12, 40}));
  EXPECT_EQ(device->screen.pixels, picture);
}

TEST_F(AdjusterTest, KeysOutsideTheTableChangeNoLevel) {
  device->keyboard.queue.push({0, 72});  // an arrow key reads as character 0
  type("xk \b");
  device->keyboard.queue.push({0, 59});
  type("\r");
  adjust_background(*device, state);
  EXPECT_EQ(state.background_levels, (BackgroundLevels{5, 12, 40}));
  EXPECT_EQ(panels.size(), 7u);  // the panel is drawn again after each of them
  // A key without a meaning still writes slot 0 from the unchanged levels, unlike Enter as the
  // first key.
  EXPECT_EQ(slot(0), (PaletteEntry{5, 12, 40}));
}

// Esc leaves by the ProgramEnd exception, past saving and restoring: the file keeps its old line,
// slot 1 stays {55, 55, 0} and the strip still differs from the picture.
TEST_F(AdjusterTest, EscEndsAtOnceWithNothingSaved) {
  type("rr\x1b");
  try {
    adjust_background(*device, state);
    FAIL() << "Esc ends the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_status, 0);
  }
  EXPECT_EQ(read_file(ini), "5 12 40\r\n");
  EXPECT_EQ(slot(1), (PaletteEntry{55, 55, 0}));
  EXPECT_NE(device->screen.pixels, picture);
}

TEST_F(AdjusterTest, RefusedValueEndsInIllegalFunctionCall) {
  start_with({256, 0, 0});
  type("G");
  EXPECT_EQ(error_of([&] { adjust_background(*device, state); }), RunError::illegal_function_call);
  // G takes green from 0 round to 63 and stores it before the value is refused, so the changed
  // level remains after the error.
  EXPECT_EQ(state.background_levels, (BackgroundLevels{256, 63, 0}));
}

TEST_F(AdjusterTest, OpeningTwiceBeepsTwiceAndSavesTheStripEachTime) {
  type("\r");
  adjust_background(*device, state);
  // This pixel was (10 / 3 + 470) % 16 = 9. Changing it between the openings shows that the second
  // one takes a fresh copy of the strip instead of putting back the first.
  device->screen.at(10, 470) = 3;
  const auto changed = device->screen.pixels;
  type("\r");
  adjust_background(*device, state);
  EXPECT_EQ(device->screen.pixels, changed);
  EXPECT_EQ(device.platform.tones.size(), 2u);
}

// The expected numbers follow the remainder by 64 after adding or subtracting 1: 100 gives 101 %
// 64 = 37 and 99 % 64 = 35. The remainder keeps its sign, so -5 rises to -4, but a negative result
// of lowering becomes 63.
TEST(AdjusterLevels, WrapCases) {
  struct Case {
    int16_t level, raised, lowered;
  };
  for (const Case& c : {Case{0, 1, 63}, Case{63, 0, 62}, Case{30, 31, 29}, Case{100, 37, 35},
                        Case{-5, -4, 63}, Case{64, 1, 63}, Case{-64, -63, 63}}) {
    EXPECT_EQ(raised_level(c.level), c.raised) << c.level;
    EXPECT_EQ(lowered_level(c.level), c.lowered) << c.level;
  }
  int16_t level = 17;
  for (int i = 0; i < 64; ++i) level = raised_level(level);
  EXPECT_EQ(level, 17);
  // One step further leaves the 16-bit range, which is an error and not a wrap.
  EXPECT_EQ(error_of([] { raised_level(32767); }), RunError::overflow);
  EXPECT_EQ(error_of([] { lowered_level(-32768); }), RunError::overflow);
}

}  // namespace
}  // namespace vorella
