/*
 * Drives the read-me viewer on a virtual device and checks what stands on the screen whenever it
 * waits for a key. The fixture writes a file, runs the viewer and copies all thirty rows at each
 * wait, because the next page overwrites them. Its tests cover paging, long lines, colours, errors
 * and a pending break. The last test runs the whole show instead, to follow keys from the viewer's
 * prompts back into the queue that the rings read.
 */
#include "screens/read_me_viewer.h"

#include <gtest/gtest.h>

#include "program/program_end.h"
#include "screens/read_me_reader.h"
#include "show/star_cycle.h"
#include "state/background_value.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::error_of;
using testing::row_text;
using testing::TempFolder;
using testing::VirtualDevice;
using testing::write_file;

using Page = std::vector<std::string>;  // rows 1 to 30

// The folder is declared first because the file's path and the device are built from it, and
// members are initialised in order of declaration.
struct ViewerTest : ::testing::Test {
  TempFolder folder;
  const std::string read_me = folder / "READVRL.TXT";
  VirtualDevice device{folder, true};
  ShowState state;
  std::vector<Page> pages;  // what the screen shows at each key wait

  ViewerTest() {
    device.open();
    state.background_levels = {5, 12, 40};
    state.background_value = background_value_of(state.background_levels);
    // The hook writes into this fixture's pages. Other services than a key wait are passed over,
    // so one entry stands for one prompt.
    device.platform.on_service = [&](const Screen& screen, ServiceReason reason) {
      if (reason != ServiceReason::key_wait) return;
      Page page;
      // Rows count from 1 and the vector from 0, so row 30 is found at index 29.
      for (int row = 1; row <= 30; ++row) page.push_back(row_text(screen, row));
      pages.push_back(page);
    };
  }
  void view(const std::string& bytes) {
    write_file(read_me, bytes);
    show_read_me(*device, state);
  }
};

// The end is a parameter because the viewer treats carriage returns and bare line feeds
// differently.
std::string numbered_lines(int count, const std::string& end = "\r\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + end;
  return text;
}

const std::string page_prompt = " Press any key";
// The final prompt starts at column 25, after 24 blanks.
const std::string end_prompt = std::string(24, ' ') + "Press any key to resume program";
// File text normally starts at column 8.
std::string at_8(const std::string& text) {
  return std::string(7, ' ') + text;
}

TEST_F(ViewerTest, PagesOfSmallFiles) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::vector<std::pair<int, std::string>>> pages;  // rows to check on each page
  };
  // A page holds 29 lines above the prompt in row 30. Exactly 29 lines therefore fill one page and
  // leave an empty second one for the final prompt, while 28 lines need just one page. The text
  // with a NUL is given its length, as a plain C string would end there. The byte \x1a stands in a
  // literal of its own, or the "e" after it would be read as a further hex digit.
  const Case cases[] = {
      {"empty", "", {{{1, ""}, {30, end_prompt}}}},
      {"ctrl-z first",
       "\x1a"
       "hidden\r\n",
       {{{1, ""}, {30, end_prompt}}}},
      {"28 lines",
       numbered_lines(28),
       {{{1, at_8("line 1")}, {28, at_8("line 28")}, {29, ""}, {30, end_prompt}}}},
      {"29 lines",
       numbered_lines(29),
       {{{29, at_8("line 29")}, {30, page_prompt}}, {{1, ""}, {29, ""}, {30, end_prompt}}}},
      {"30 lines",
       numbered_lines(30),
       {{{1, at_8("line 1")}, {29, at_8("line 29")}, {30, page_prompt}},
        {{1, at_8("line 30")}, {2, ""}, {30, end_prompt}}}},
      {"carriage returns alone",
       numbered_lines(3, "\r"),
       {{{3, at_8("line 3")}, {4, ""}, {30, end_prompt}}}},
      {"two line ends make an empty last line",
       "a\r\n\r\n",
       {{{1, at_8("a")}, {2, ""}, {30, end_prompt}}}},
      {"nul bytes and text after ctrl-z",
       std::string("ab\0c\r\nd\x1a"
                   "e\r\n",
                   10),
       {{{1, at_8("abc")}, {2, at_8("d")}, {3, ""}, {30, end_prompt}}}},
      {"73 characters",
       std::string(73, 'x') + "\r\nnext\r\n",
       {{{1, at_8(std::string(73, 'x'))}, {2, at_8("next")}, {30, end_prompt}}}},
      {"74 characters",
       std::string(74, 'y') + "\r\nnext\r\n",
       {{{1, ""}, {2, "y??????"}, {30, end_prompt}}}},
  };
  for (const Case& c : cases) {
    // All cases share one fixture, so the pages of the case before must go.
    pages.clear();
    view(c.bytes);
    // Stops here on a wrong count, since the loop below indexes the expected pages by the actual
    // ones.
    ASSERT_EQ(pages.size(), c.pages.size()) << c.name;
    for (size_t p = 0; p < pages.size(); ++p)
      for (const auto& [row, text] : c.pages[p]) {
        // The text is a marker for a row checked separately. From column 8, 73 characters end
        // exactly at column 80; 74 do not fit, so row 1 stays blank.
        if (text == "y??????") {
          // Printed from column 1 of row 2; the next line covers columns 8 to 11.
          EXPECT_EQ(pages[p][1], std::string(7, 'y') + "next" + std::string(63, 'y')) << c.name;
          continue;
        }
        EXPECT_EQ(pages[p][static_cast<size_t>(row - 1)], text)
            << c.name << " page " << p + 1 << " row " << row;
      }
  }
}

TEST_F(ViewerTest, LineFeedsAloneMakeOneLongLine) {
  // With no carriage return the 151 bytes count as a single line, too long to fit after column 8.
  view(numbered_lines(20, "\n"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0][0], "");
  EXPECT_EQ(pages[0][1], "line 1");  // printed from column 1 of row 2, each line feed a line end
  EXPECT_EQ(pages[0][20], "line 20");
}

TEST_F(ViewerTest, LongTwentyNinthLineScrollsThePage) {
  view(numbered_lines(28) + std::string(100, 'z') + "\r\n");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0][0], at_8("line 3"));  // moved up by two rows: fit test and wrap
  EXPECT_EQ(pages[0][27], std::string(80, 'z'));
  EXPECT_EQ(pages[0][28], std::string(20, 'z'));
  EXPECT_EQ(pages[0][29], page_prompt);
}

TEST_F(ViewerTest, ColoursBeepAndReturn) {
  std::vector<PaletteEntry> page_slots;
  // Replaces the fixture's hook, so this test records colours and leaves the pages empty.
  device.platform.on_service = [&](const Screen& screen, ServiceReason reason) {
    if (reason == ServiceReason::key_wait) {
      page_slots = {screen.palette[0], screen.palette[1]};
    }
  };
  device->screen.at(100, 100) = 4;
  view("hello\r\n");
  // Colour 0 is dark blue while the page is up; after the return it holds the state's own levels
  // again.
  EXPECT_EQ(page_slots, (std::vector<PaletteEntry>{{0, 0, 29}, {0, 39, 55}}));
  EXPECT_EQ(device->screen.palette[0], (PaletteEntry{5, 12, 40}));
  EXPECT_EQ(device->screen.palette[1], (PaletteEntry{0, 39, 55}));
  EXPECT_TRUE(testing::drawn_pixels(device->screen).empty());
  EXPECT_EQ(device->screen.text_colour, 1);
  ASSERT_EQ(device.platform.tones.size(), 1u);
}

TEST_F(ViewerTest, Errors) {
  // Nothing has been written yet, so the file is missing.
  EXPECT_EQ(error_of([&] { show_read_me(*device, state); }), RunError::file_not_found);
  EXPECT_EQ(device->screen.palette[0], (PaletteEntry{0, 0, 29}));  // after the beep, on dark blue
  EXPECT_EQ(device.platform.tones.size(), 1u);
  std::filesystem::create_directory(read_me);
  EXPECT_EQ(error_of([&] { show_read_me(*device, state); }), RunError::path_file_access);
  std::filesystem::remove(read_me);
  // The directory had to be removed before a file could take its name. A line may have 32,767
  // characters, the largest signed 16-bit number; one more is refused.
  EXPECT_EQ(error_of([&] { view(std::string(32767, 'a') + "\r\n"); }), std::nullopt);
  EXPECT_EQ(error_of([&] { view(std::string(32768, 'a')); }), RunError::illegal_function_call);
  // The target is resolved from the link's own folder, so after the rename the link names itself.
  std::filesystem::create_symlink("READVRL.TXT", read_me + ".loop");
  std::filesystem::remove(read_me);
  std::filesystem::rename(read_me + ".loop", read_me);  // a link to itself
  EXPECT_EQ(error_of([&] { show_read_me(*device, state); }), RunError::file_not_found);
}

TEST_F(ViewerTest, PendingBreakStopsAtTheBeep) {
  write_file(read_me, "x\r\n");
  // The break is already waiting when the viewer starts.
  device->keyboard.take({KeyEvent::Kind::ctrl_break});
  device->screen.at(1, 1) = 3;
  EXPECT_THROW(show_read_me(*device, state), BreakRaised);
  EXPECT_EQ(device->screen.at(1, 1), 3);  // before the screen is cleared
}

// The key road: F1 during a ring, the viewer's waits, the keys left queued taken one per ring.
TEST(KeyRoad, EscAtTheLastPromptEndsAfterOneMoreRing) {
  TempFolder folder;
  write_file(folder / "VORELLA.INI", "5 12 40\r\n");
  write_file(folder / "READVRL.TXT", numbered_lines(30));
  VirtualDevice device(folder, true);
  // An extended key: no character, and the key's code in the second number.
  device->keyboard.queue.push({0, 59});  // F1 typed while the title was up
  // These presses are handed out at the viewer's waits, in this order.
  device.platform.presses.push_back({KeyEvent::Kind::key, {'a', 0}});  // at the page prompt
  device.platform.presses.push_back({KeyEvent::Kind::key, {27, 0}});   // at the end prompt
  std::vector<std::string> polls;
  int rings_after_viewer = 0;
  bool viewer_done = false;
  device.platform.on_service = [&](const Screen& screen, ServiceReason reason) {
    if (reason == ServiceReason::key_poll) {
      // The queue's length is noted before the ring takes its key, so "2" means that both of the
      // viewer's keys were still there.
      polls.push_back(std::to_string(device->keyboard.queue.size()));
      if (viewer_done) ++rings_after_viewer;
    }
    // The blue background together with the word "resume" marks the final prompt; the page prompt
    // lacks that word.
    if (reason == ServiceReason::key_wait && screen.palette[0] == PaletteEntry{0, 0, 29} &&
        testing::row_text(screen, 30).find("resume") != std::string::npos)
      viewer_done = true;
  };
  const int status = run_program(*device, [&] { run_show(*device); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(device.platform.console.output, "");
  // Ring 1 polled F1; then ring 2 took 'a' and ring 3 took Esc.
  EXPECT_EQ(polls, (std::vector<std::string>{"1", "2", "1"}));
  // One poll takes the "a" and the next takes Esc, which ends the show.
  EXPECT_EQ(rings_after_viewer, 2);
}

}  // namespace
}  // namespace vorella
