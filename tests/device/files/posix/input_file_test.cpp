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
#include "support/memory_source.h"
#include "support/process_support.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::VirtualDevice;
using testing::write_file;

long peak_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The levels that the bytes read as, or nothing when they do not hold three.
std::optional<BackgroundLevels> levels_of(const std::string& bytes) {
  MemorySource source{bytes};
  std::optional<BackgroundLevels> levels;
  testing::error_of([&] { levels = SettingsReader<MemorySource>(source).read_levels(); });
  return levels;
}

struct KillCase {
  std::string name;
  bool through_link = false;               // VORELLA.INI links to a file in another folder
  bool in_place = false;                   // a normal user in a folder it cannot write
  bool second_saver_in_namespace = false;  // another saver at once, in a PID namespace of its own
  bool without_proc = false;
  testing::FileCallLimits limits{};
};

// Saves over and over in children that are killed at random moments: the file always holds
// the old line or the new one whole (in place: the old or the new levels), no saver fails, and
// what a killed save left is gone after the next save. A failed assertion ends that case only.
void save_killed_at_random_moments(const KillCase& c) {
  const auto user = testing::normal_user();
  ASSERT_TRUE(user) << "no normal user could be made";
  const std::string first = format_settings_line({1, 2, 3});
  const std::string second = format_settings_line({63, 62, 61});
  const std::string third = format_settings_line({7, 0, 9});
  TempFolder folder;
  std::filesystem::create_directory("other");
  const std::string path = c.through_link ? "other/real.ini" : "VORELLA.INI";
  write_file(path, first);
  if (c.through_link) std::filesystem::create_symlink(path, "VORELLA.INI");
  if (c.in_place) {
    chown(path.c_str(), user->uid, user->gid);
    chmod(".", geteuid() == 0 ? 0755 : 0555);
  }
  auto saver = [&](bool in_namespace, BackgroundLevels own) {
    const pid_t pid = testing::start_child([&, in_namespace, own] {
      setpgid(0, 0);  // killed with the first process of its namespace
      if (in_namespace && !testing::enter_pid_namespace()) return 95;
      if (c.without_proc && !testing::hide_proc()) return 94;
      if (c.in_place && !testing::become(*user)) return 98;
      const auto& l = c.limits;
      if ((l.no_unnamed_files || l.no_link_by_descriptor) && !testing::restrict_file_calls(l))
        return 96;
      VirtualDevice device;
      ShowState state;
      for (int i = 0;; ++i) {
        state.background_levels = i % 2 == 0 ? own : BackgroundLevels{1, 2, 3};
        if (auto error = testing::error_of([&] { save_settings(*device, state); }))
          return static_cast<int>(*error);
      }
    });
    setpgid(pid, pid);
    return pid;
  };
  std::mt19937 random(20261223);
  int kills = 0;
  constexpr int rounds = 200;
  for (int round = 0; round < rounds; ++round) {
    std::vector<pid_t> savers{saver(false, {63, 62, 61})};
    if (c.second_saver_in_namespace) savers.push_back(saver(true, {7, 0, 9}));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    for (pid_t pid : savers) {
      if (kill(-pid, SIGKILL) == 0 || kill(pid, SIGKILL) == 0) ++kills;
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_FALSE(WIFEXITED(status))
          << "round " << round << ": a saver failed, code " << WEXITSTATUS(status);
    }
    const std::string now = read_file(path);
    if (c.in_place) {
      const auto levels = levels_of(now);
      ASSERT_TRUE(levels == BackgroundLevels({1, 2, 3}) || levels == BackgroundLevels({63, 62, 61}))
          << "round " << round << ": " << now;
    } else {
      ASSERT_TRUE(now == first || now == second || now == third)
          << "round " << round << ": " << now;
    }
  }
  const std::filesystem::path saved_in = std::filesystem::path(path).parent_path();
  auto leftovers = [&] {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(saved_in.empty() ? "." : saved_in))
      if (entry.path().filename() != std::filesystem::path(path).filename() &&
          entry.path().filename() != "other" && entry.path().filename() != "VORELLA.INI")
        ++count;
    return count;
  };
  std::cout << c.name << ": rounds " << rounds << ", kills " << kills
            << ", temporary files left by the kills " << leftovers() << "\n";
  EXPECT_EQ(kills, rounds * static_cast<int>(c.second_saver_in_namespace ? 2 : 1));
  EXPECT_LE(leftovers(), 1u);
  // The next save clears what the last kill left.
  const int code = testing::in_child([&] {
    if (c.without_proc && !testing::hide_proc()) return 94;
    if (c.in_place && !testing::become(*user)) return 98;
    const auto& l = c.limits;
    if ((l.no_unnamed_files || l.no_link_by_descriptor) && !testing::restrict_file_calls(l))
      return 96;
    VirtualDevice device;
    ShowState state;
    state.background_levels = {1, 2, 3};
    auto error = testing::error_of([&] { save_settings(*device, state); });
    return error ? static_cast<int>(*error) : 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read_file(path), first);
  EXPECT_EQ(leftovers(), 0u);
}

TEST(Reliability, SaveKilledAtRandomMomentsLeavesAWholeLine) {
  const KillCase cases[] = {
      {.name = "beside the file"},
      {.name = "through a link", .through_link = true},
      {.name = "in place", .in_place = true},
      {.name = "no unnamed files: a named temporary", .limits = {.no_unnamed_files = true}},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    save_killed_at_random_moments(c);
  }
}

// The same with a second saver in a PID namespace of its own, and without /proc.
TEST(Reliability, SaveKilledInOtherNamespacesLeavesAWholeLine) {
  if (const auto refused = testing::namespaces_refused()) GTEST_SKIP() << *refused;
  const KillCase cases[] = {
      {.name = "two savers in two PID namespaces", .second_saver_in_namespace = true},
      {.name = "no /proc, no linking by descriptor",
       .without_proc = true,
       .limits = {.no_link_by_descriptor = true}},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    save_killed_at_random_moments(c);
  }
}

TEST(Reliability, HugeReadMePagesWithoutLoadingItAll) {
  TempFolder folder;
  {
    std::ofstream out("READVRL.TXT", std::ios::binary);
    const std::string line = std::string(70, 'r') + "\r\n";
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
