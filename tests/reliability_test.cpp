/*
 * Puts the settings save and the read-me viewer under load. The first test forks a child that
 * saves without pause, kills it after a random delay and reads the file back, 200 times over. The
 * second writes a text file of about 100 MB, pages through it and bounds the growth in peak
 * memory. The first test names files relative to the working directory and scans that directory
 * for leftovers at the end.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "screens/read_me_viewer.h"
#include "settings/settings_file.h"
#include "settings/settings_format.h"
#include "test_support.h"

namespace vorella {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::VirtualDevice;
using testing::write_file;

// A high-water mark for the process, in kilobytes on Linux. It never falls, so the difference of
// two readings shows only growth past the earlier peak.
long peak_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Saves over and over in a child that is killed at random moments: the file always holds the
// old line or the new one, whole.
TEST(Reliability, SaveKilledAtRandomMomentsLeavesAWholeLine) {
  TempFolder folder;
  const std::string first = format_settings_line({1, 2, 3});
  const std::string second = format_settings_line({63, 62, 61});
  write_file("VORELLA.INI", first);
  std::mt19937 random(20261223);
  int kills = 0;
  constexpr int rounds = 200;
  for (int round = 0; round < rounds; ++round) {
    const pid_t saver = fork();
    if (saver == 0) {
      VirtualDevice device;
      ShowState state;
      // The loop has no exit of its own. The levels alternate so that each save writes another
      // line than the one before it.
      for (int i = 0;; ++i) {
        state.background_levels =
            i % 2 == 0 ? BackgroundLevels{63, 62, 61} : BackgroundLevels{1, 2, 3};
        save_settings(*device, state);
      }
    }
    // From 0 to 2999 microseconds, so a kill may also come before the first save.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    if (kill(saver, SIGKILL) == 0) ++kills;
    // The child is gone once this returns, so no save can change the file during the read.
    waitpid(saver, nullptr, 0);
    const std::string now = read_file("VORELLA.INI");
    ASSERT_TRUE(now == first || now == second) << "round " << round << ": " << now;
  }
  size_t leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename() != "VORELLA.INI") ++leftovers;
  std::cout << "rounds " << rounds << ", kills " << kills
            << ", temporary files left by a kill during a save " << leftovers << "\n";
  EXPECT_EQ(kills, rounds);
  EXPECT_LE(leftovers, 1u);  // only the last kill's, if any: each save clears its forerunners'
}

TEST(Reliability, HugeReadMePagesWithoutLoadingItAll) {
  TempFolder folder;
  {
    std::ofstream out("READVRL.TXT", std::ios::binary);
    const std::string line = std::string(70, 'r') + "\r\n";
    // 72 bytes a line, 70 letters and the line end, make 1,456,355 lines.
    for (int i = 0; i < 100 * 1024 * 1024 / 72; ++i) out << line;
  }
  VirtualDevice device(true);
  device.platform.key_waits_left = 3;  // three pages, then the run ends
  ShowState state;
  const long before_kb = peak_rss_kb();
  EXPECT_THROW(show_read_me(*device, state), ProgramEnd);
  EXPECT_LT(peak_rss_kb() - before_kb, 20 * 1024);
  EXPECT_EQ(testing::row_text(device->screen, 29), std::string(7, ' ') + std::string(70, 'r'));
}

}  // namespace
}  // namespace vorella
