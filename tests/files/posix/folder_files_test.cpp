// The reader through the read-me viewer: a file far larger than memory is paged through.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>

#include "screens/read_me_viewer.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::TempFolder;
using testing::VirtualDevice;

long peak_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(Reliability, HugeReadMePagesWithoutLoadingItAll) {
  TempFolder folder;
  {
    std::ofstream out(folder / "READVRL.TXT", std::ios::binary);
    const std::string line = std::string(70, 'r') + "\r\n";
    for (int i = 0; i < 100 * 1024 * 1024 / 72; ++i) out << line;
  }
  VirtualDevice device(folder, true);
  device.platform.key_waits_left = 3;  // three pages, then the run ends
  ShowState state;
  const long before_kb = peak_rss_kb();
  EXPECT_THROW(show_read_me(*device, state), ProgramEnd);
  EXPECT_LT(peak_rss_kb() - before_kb, 20 * 1024);
  EXPECT_EQ(testing::row_text(device->screen, 29), std::string(7, ' ') + std::string(70, 'r'));
}

}  // namespace
}  // namespace vorella
