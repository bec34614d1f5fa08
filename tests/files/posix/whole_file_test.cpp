// Saving touches nothing but the settings file and leaves it whole, with its owner and mode,
// also when the saver is killed at any moment.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include "settings/settings_file.h"
#include "settings/settings_format.h"
#include "support/memory_source.h"
#include "support/process_support.h"
#include "support/test_support.h"

namespace vorella {
namespace {

namespace fs = std::filesystem;
using testing::error_of;
using testing::in_child;
using testing::read_file;
using testing::TempFolder;
using testing::VirtualDevice;
using testing::write_file;

const BackgroundLevels old_levels{1, 2, 3};
const BackgroundLevels new_levels{63, 62, 61};
const std::string old_line = format_settings_line(old_levels);
const std::string new_line = format_settings_line(new_levels);

std::optional<RunError> save(const TempFolder& folder, const BackgroundLevels& levels) {
  VirtualDevice device(folder);
  ShowState state;
  state.background_levels = levels;
  return error_of([&] { save_settings(*device, state); });
}

// A save's result as a child's exit code: 0 or the error number.
int save_code(const TempFolder& folder, const BackgroundLevels& levels) {
  const auto error = save(folder, levels);
  return error ? static_cast<int>(*error) : 0;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

struct stat stat_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(SaveSafety, NamesThatLookLikeLeftoversAreNotTouched) {
  struct Planted {
    std::string name;
    bool is_link = false;
  };
  struct Case {
    std::string name;
    std::vector<Planted> planted;
  };
  const Case cases[] = {
      {"a number too large for a process id", {{"VORELLA.INI.99999999999999999999-1"}}},
      {"the user's own files",
       {{"VORELLA.INI.2024-12"},
        {"VORELLA.INI.1999-1"},
        {"VORELLA.INI.ais0ST"},
        {"VORELLA.INI.5000000-1", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    write_file(folder / "VORELLA.INI", old_line);
    std::set<std::string> expected{"VORELLA.INI"};
    for (const Planted& planted : c.planted) {
      if (planted.is_link)
        fs::create_symlink("somewhere else", folder / planted.name);
      else
        write_file(folder / planted.name, "mine\n");
      expected.insert(planted.name);
    }
    EXPECT_EQ(save(folder, new_levels), std::nullopt);
    EXPECT_EQ(save(folder, old_levels), std::nullopt);
    EXPECT_EQ(read_file(folder / "VORELLA.INI"), old_line);
    EXPECT_EQ(names_in(folder.path()), expected);
    for (const Planted& planted : c.planted) {
      if (planted.is_link)
        EXPECT_EQ(fs::read_symlink(folder / planted.name), "somewhere else");
      else
        EXPECT_EQ(read_file(folder / planted.name), "mine\n");
    }
  }
}

TEST(SaveSafety, LinksAreFollowedTheirTargetReplacedAndTheyStay) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    std::string target;
    bool target_exists = true;
  };
  const Case cases[] = {
      {"a link into another folder", {{"VORELLA.INI", "other/real.ini"}}, "other/real.ini"},
      {"a chain of links",
       {{"VORELLA.INI", "chain.lnk"}, {"chain.lnk", "other/real.ini"}},
       "other/real.ini"},
      {"a link to a file not made yet", {{"VORELLA.INI", "other/new.ini"}}, "other/new.ini", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    fs::create_directory(folder / "other");
    const std::string target_path = folder / c.target;
    if (c.target_exists) write_file(target_path, old_line);
    for (const auto& [name, target] : c.links) fs::create_symlink(target, folder / name);
    const ino_t old_inode = c.target_exists ? stat_of(target_path).st_ino : 0;
    EXPECT_EQ(save(folder, new_levels), std::nullopt);
    for (const auto& [name, target] : c.links) EXPECT_EQ(fs::read_symlink(folder / name), target);
    EXPECT_EQ(read_file(target_path), new_line);
    // Replaced by a new file in the target's folder, not rewritten where it stood.
    if (c.target_exists) {
      EXPECT_NE(stat_of(target_path).st_ino, old_inode);
    }
    EXPECT_EQ(names_in(folder / "other"), std::set<std::string>{fs::path(c.target).filename()});
    EXPECT_EQ(names_in(folder.path()).size(), c.links.size() + 1);
  }
}

TEST(SaveSafety, ModeIsKept) {
  TempFolder folder;
  write_file(folder / "VORELLA.INI", old_line);
  ::chmod((folder / "VORELLA.INI").c_str(), 0604);
  EXPECT_EQ(save(folder, new_levels), std::nullopt);
  EXPECT_EQ(stat_of(folder / "VORELLA.INI").st_mode & 07777, 0604u);
  EXPECT_EQ(read_file(folder / "VORELLA.INI"), new_line);
}

TEST(SaveSafety, OwnerAndGroupAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
  const auto user = testing::normal_user();
  ASSERT_TRUE(user) << "no normal user could be made";
  {
    SCOPED_TRACE("root saves the user's file; the user saves again after that");
    TempFolder folder;
    ::chown(folder.path().c_str(), user->uid, user->gid);
    write_file(folder / "VORELLA.INI", old_line);
    ::chown((folder / "VORELLA.INI").c_str(), user->uid, user->gid);
    ::chmod((folder / "VORELLA.INI").c_str(), 0640);
    EXPECT_EQ(save(folder, new_levels), std::nullopt);
    const struct stat saved = stat_of(folder / "VORELLA.INI");
    EXPECT_EQ(saved.st_uid, user->uid);
    EXPECT_EQ(saved.st_gid, user->gid);
    EXPECT_EQ(saved.st_mode & 07777, 0640u);
    EXPECT_EQ(in_child([&] { return testing::become(*user) ? save_code(folder, old_levels) : 98; }),
              0);
    EXPECT_EQ(read_file(folder / "VORELLA.INI"), old_line);
  }
  {
    SCOPED_TRACE("the user saves root's file that the user may write");
    TempFolder folder;
    ::chown(folder.path().c_str(), user->uid, user->gid);
    write_file(folder / "VORELLA.INI", old_line);
    ::chmod((folder / "VORELLA.INI").c_str(), 0666);
    EXPECT_EQ(in_child([&] { return testing::become(*user) ? save_code(folder, new_levels) : 98; }),
              0);
    EXPECT_EQ(read_file(folder / "VORELLA.INI"), new_line);
    EXPECT_EQ(stat_of(folder / "VORELLA.INI").st_uid, 0u);
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"VORELLA.INI"});
  }
}

// Each saver saves its own levels over and over; none of them may fail, and the file holds
// the last whole line.
// Two savers, each saving again and again. A save that meets the other's lock for longer than
// it waits says so (Permission denied) and is saved again, as a user would: how long the other
// holds its lock depends on the machine's load. Nothing else may go wrong, and no save is lost.
void two_saves_at_once(bool second_in_own_pid_namespace) {
  TempFolder folder;
  write_file(folder / "VORELLA.INI", old_line);
  const BackgroundLevels own[] = {{10, 20, 30}, {40, 50, 60}};
  pid_t savers[2];
  for (int i = 0; i < 2; ++i)
    savers[i] = testing::start_child([&, i] {
      if (i == 1 && second_in_own_pid_namespace && !testing::enter_pid_namespace()) return 95;
      for (int round = 0; round < 300; ++round) {
        int code = save_code(folder, own[i]);
        while (code == static_cast<int>(RunError::permission_denied))
          code = save_code(folder, own[i]);
        if (code != 0) return code;
      }
      return 0;
    });
  for (pid_t saver : savers) {
    int status = 0;
    ::waitpid(saver, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a saver failed: code " << WEXITSTATUS(status);
  }
  const std::string now = read_file(folder / "VORELLA.INI");
  EXPECT_TRUE(now == format_settings_line(own[0]) || now == format_settings_line(own[1])) << now;
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"VORELLA.INI"});
}

TEST(SaveSafety, TwoSavesAtOnceNeverLoseEachOther) {
  two_saves_at_once(false);
}

TEST(SaveSafety, TwoSavesFromTwoPidNamespacesNeverLoseEachOther) {
  if (const auto refused = testing::namespaces_refused()) GTEST_SKIP() << *refused;
  two_saves_at_once(true);
}

// With no file yet, no old file's lock orders the saves: savers meet at the temporary name.
// The other saver fails at every write (a file-size limit) after naming its temporary (it
// makes no nameless files), while this one removes the file and saves again, round after
// round: this one never loses its rename, and nothing but the file is left.
TEST(SaveSafety, FirstSaveBesideAFailingSaveNeverLosesItsRename) {
  TempFolder folder;
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t other = testing::start_child([&] {
    ::close(stop[1]);
    if (!testing::restrict_file_calls({.no_unnamed_files = true})) return 96;
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 97;
    pollfd stopped{stop[0], POLLIN, 0};
    while (::poll(&stopped, 1, 0) == 0) save_code(folder, new_levels);
    return 0;
  });
  ::close(stop[0]);
  const int code = in_child([&] {
    for (int round = 0; round < 1000; ++round) {
      ::unlink((folder / "VORELLA.INI").c_str());
      if (const int code = save_code(folder, old_levels); code != 0) return code;
    }
    return 0;
  });
  ::close(stop[1]);
  int status = 0;
  ::waitpid(other, &status, 0);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  EXPECT_EQ(read_file(folder / "VORELLA.INI"), old_line);
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"VORELLA.INI"});
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool writes_are_checked_by_a_sanitizer = true;
#elif defined(__has_feature)
constexpr bool writes_are_checked_by_a_sanitizer = __has_feature(address_sanitizer);
#else
constexpr bool writes_are_checked_by_a_sanitizer = false;
#endif

// A folder that the saving user cannot write: the file is rewritten where it stands.
TEST(SaveSafety, InPlaceSaveAlwaysLeavesThreeLevels) {
  const auto user = testing::normal_user();
  ASSERT_TRUE(user) << "no normal user could be made";
  struct Case {
    std::string name;
    std::string old_bytes;
    rlim_t size_limit = RLIM_INFINITY;
    testing::FileCallLimits limits{};
    std::optional<RunError> error;
    std::string bytes_after;
  };
  const std::string long_old = "1 2 3 and a much longer hand-edited line\r\nsecond line\r\n";
  const Case cases[] = {
      {"a plain save", old_line, RLIM_INFINITY, {}, std::nullopt, new_line},
      {"a longer old file is cut to the line", long_old, RLIM_INFINITY, {}, std::nullopt, new_line},
      {"a file-size limit below the line", old_line, 10, {}, RunError::disk_full, old_line},
      {"a disk that takes no byte",
       old_line,
       RLIM_INFINITY,
       {.disk_full = true},
       RunError::disk_full,
       old_line},
      // A short hand-edited file: the new line's tail goes past its end first. When that
      // fails and so does cutting back, the full disk is still what is reported.
      {"a full disk past a short file, and no cut back",
       "1,2,3",
       RLIM_INFINITY,
       {.disk_full = true, .no_truncate = true},
       RunError::disk_full,
       "1,2,3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool restricted = c.limits.disk_full || c.limits.no_truncate;
    if (restricted && writes_are_checked_by_a_sanitizer) {
      std::cout << "skipped under AddressSanitizer, which needs its own writes: " << c.name << "\n";
      continue;
    }
    TempFolder folder;
    write_file(folder / "VORELLA.INI", c.old_bytes);
    ::chown((folder / "VORELLA.INI").c_str(), user->uid, user->gid);
    ::chmod(folder.path().c_str(), ::geteuid() == 0 ? 0755 : 0555);
    const ino_t inode = stat_of(folder / "VORELLA.INI").st_ino;
    const int code = in_child([&] {
      if (!testing::become(*user)) return 98;
      std::signal(SIGXFSZ, SIG_IGN);  // as the program does: the write fails instead
      const rlimit limit{c.size_limit, c.size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 97;
      if (restricted && !testing::restrict_file_calls(c.limits)) return 96;
      return save_code(folder, new_levels);
    });
    EXPECT_EQ(code, c.error ? static_cast<int>(*c.error) : 0);
    EXPECT_EQ(read_file(folder / "VORELLA.INI"), c.bytes_after);
    EXPECT_EQ(stat_of(folder / "VORELLA.INI").st_ino, inode);
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"VORELLA.INI"});
  }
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
  std::filesystem::create_directory(folder / "other");
  const std::string relative_path = c.through_link ? "other/real.ini" : "VORELLA.INI";
  const std::string path = folder / relative_path;
  write_file(path, first);
  if (c.through_link) std::filesystem::create_symlink(relative_path, folder / "VORELLA.INI");
  if (c.in_place) {
    chown(path.c_str(), user->uid, user->gid);
    chmod(folder.path().c_str(), geteuid() == 0 ? 0755 : 0555);
  }
  // The case's place for a saving child: 0, or the code of the step that could not be taken.
  auto enter_case = [&] {
    if (c.without_proc && !testing::hide_proc()) return 94;
    if (c.in_place && !testing::become(*user)) return 98;
    const auto& l = c.limits;
    if ((l.no_unnamed_files || l.no_link_by_descriptor) && !testing::restrict_file_calls(l))
      return 96;
    return 0;
  };
  auto saver = [&](bool in_namespace, BackgroundLevels own) {
    const pid_t pid = testing::start_child([&, in_namespace, own] {
      setpgid(0, 0);  // killed with the first process of its namespace
      if (in_namespace && !testing::enter_pid_namespace()) return 95;
      if (const int refused = enter_case()) return refused;
      VirtualDevice device(folder);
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
    for (const auto& entry : std::filesystem::directory_iterator(saved_in))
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
    if (const int refused = enter_case()) return refused;
    VirtualDevice device(folder);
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

}  // namespace
}  // namespace vorella
