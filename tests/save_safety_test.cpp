// Saving touches nothing but the settings file and leaves it whole, with its owner and mode.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <set>

#include "settings/settings_file.h"
#include "settings/settings_format.h"
#include "support/process_support.h"
#include "support/test_support.h"

namespace vorella {
namespace {

namespace fs = std::filesystem;
using testing::error_of;
using testing::in_child;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// Globals in one file are initialised from top to bottom, so the levels must stand above the lines
// that are formatted from them.
const BackgroundLevels old_levels{1, 2, 3};
const BackgroundLevels new_levels{63, 62, 61};
const std::string old_line = format_settings_line(old_levels);
const std::string new_line = format_settings_line(new_levels);

// Runs one save with a device and a state of its own, and turns a thrown error into a value. An
// empty result means that the save succeeded.
std::optional<RunError> save(const BackgroundLevels& levels) {
  testing::VirtualDevice device;
  ShowState state;
  state.background_levels = levels;
  return error_of([&] { save_settings(*device, state); });
}

// A save's result as a child's exit code: 0 or the error number.
int save_code(const BackgroundLevels& levels) {
  const auto error = save(levels);
  return error ? static_cast<int>(*error) : 0;
}

// Bare names in a set, so tests can compare a folder's whole contents without regard to order. A
// leftover temporary file shows up as an extra name.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Follows links, so it describes the file at their end. On failure the test is marked as failed
// and the zeroed struct is returned.
struct stat stat_of(const char* path) {
  struct stat info {};
  EXPECT_EQ(::stat(path, &info), 0) << path;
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
  // Twenty nines overflow even an unsigned 64-bit integer, so that name tests how digits after the
  // file's name are read. The other names resemble temporaries in part, and one of them is a link.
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
    write_file("VORELLA.INI", old_line);
    std::set<std::string> expected{"VORELLA.INI"};
    for (const Planted& planted : c.planted) {
      // The link points to nothing, so it is checked later by reading the link itself, not by
      // opening it.
      if (planted.is_link)
        fs::create_symlink("somewhere else", planted.name);
      else
        write_file(planted.name, "mine\n");
      expected.insert(planted.name);
    }
    // The second save also meets whatever the first one left. It writes the old levels, so the
    // file must end with the old line.
    EXPECT_EQ(save(new_levels), std::nullopt);
    EXPECT_EQ(save(old_levels), std::nullopt);
    EXPECT_EQ(read_file("VORELLA.INI"), old_line);
    // Comparing the whole set catches both a planted file that was removed and a temporary that
    // was left behind.
    EXPECT_EQ(names_in("."), expected);
    for (const Planted& planted : c.planted) {
      if (planted.is_link)
        EXPECT_EQ(fs::read_symlink(planted.name), "somewhere else");
      else
        EXPECT_EQ(read_file(planted.name), "mine\n");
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
    // The folder must stand before a target file can be written into it.
    fs::create_directory("other");
    if (c.target_exists) write_file(c.target, old_line);
    for (const auto& [name, target] : c.links) fs::create_symlink(target, name);
    // The zero is a filler for the case without a target; the inode is compared only where the
    // file existed before.
    const ino_t old_inode = c.target_exists ? stat_of(c.target.c_str()).st_ino : 0;
    EXPECT_EQ(save(new_levels), std::nullopt);
    // A rename onto the link's own name would have replaced the link by a plain file, and this
    // read would fail.
    for (const auto& [name, target] : c.links) EXPECT_EQ(fs::read_symlink(name), target);
    EXPECT_EQ(read_file(c.target), new_line);
    // Replaced by a new file in the target's folder, not rewritten where it stood.
    if (c.target_exists) {
      // The old file still exists while its replacement is made beside it, so the two cannot share
      // an inode number. An equal number would mean a rewrite in place.
      EXPECT_NE(stat_of(c.target.c_str()).st_ino, old_inode);
    }
    EXPECT_EQ(names_in("other"), std::set<std::string>{fs::path(c.target).filename()});
    // The links and the folder "other" are all that may stand here: the chain has two links, so
    // three names.
    EXPECT_EQ(names_in(".").size(), c.links.size() + 1);
  }
}

// 0604 lets others read but not the group, which the usual umasks do not produce. A replacement
// made with a default mode would therefore show.
TEST(SaveSafety, ModeIsKept) {
  TempFolder folder;
  write_file("VORELLA.INI", old_line);
  ::chmod("VORELLA.INI", 0604);
  EXPECT_EQ(save(new_levels), std::nullopt);
  // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
  EXPECT_EQ(stat_of("VORELLA.INI").st_mode & 07777, 0604u);
  EXPECT_EQ(read_file("VORELLA.INI"), new_line);
}

TEST(SaveSafety, OwnerAndGroupAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
  // The ids of a user without root's rights, for the files and for the children that save as that
  // user.
  const auto user = testing::normal_user();
  ASSERT_TRUE(user) << "no normal user could be made";
  {
    SCOPED_TRACE("root saves the user's file; the user saves again after that");
    TempFolder folder;
    ::chown(folder.path().c_str(), user->uid, user->gid);
    write_file("VORELLA.INI", old_line);
    ::chown("VORELLA.INI", user->uid, user->gid);
    ::chmod("VORELLA.INI", 0640);
    EXPECT_EQ(save(new_levels), std::nullopt);
    const struct stat saved = stat_of("VORELLA.INI");
    EXPECT_EQ(saved.st_uid, user->uid);
    EXPECT_EQ(saved.st_gid, user->gid);
    EXPECT_EQ(saved.st_mode & 07777, 0640u);
    // Changing user happens in a child, so the test process stays root for the second half. Exit
    // code 98 means that the change of user failed and no save was tried.
    EXPECT_EQ(in_child([&] { return testing::become(*user) ? save_code(old_levels) : 98; }), 0);
    EXPECT_EQ(read_file("VORELLA.INI"), old_line);
  }
  {
    SCOPED_TRACE("the user saves root's file that the user may write");
    TempFolder folder;
    ::chown(folder.path().c_str(), user->uid, user->gid);
    write_file("VORELLA.INI", old_line);
    ::chmod("VORELLA.INI", 0666);
    // The folder is the user's and the file is root's, with mode 0666, so the user may write to it
    // without owning it.
    EXPECT_EQ(in_child([&] { return testing::become(*user) ? save_code(new_levels) : 98; }), 0);
    EXPECT_EQ(read_file("VORELLA.INI"), new_line);
    // An ordinary user cannot give a file to root. Root as the owner after the save thus means
    // that the bytes went into the existing file, not into a new one.
    EXPECT_EQ(stat_of("VORELLA.INI").st_uid, 0u);
    EXPECT_EQ(names_in("."), std::set<std::string>{"VORELLA.INI"});
  }
}

// Each saver saves its own levels over and over; none of them may fail, and the file holds
// the last whole line.
TEST(SaveSafety, TwoSavesAtOnceNeverLoseEachOther) {
  struct Case {
    std::string name;
    // Processes in separate PID namespaces can have the same process id, so an id alone does not
    // tell two savers apart.
    bool second_in_own_pid_namespace;
  };
  const Case cases[] = {{"one PID namespace", false}, {"two PID namespaces", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.second_in_own_pid_namespace && ::geteuid() != 0) {
      std::cout << "skipped as not root: " << c.name << "\n";
      continue;
    }
    TempFolder folder;
    write_file("VORELLA.INI", old_line);
    // Both differ from the old levels, so finding the old line at the end would fail the test.
    const BackgroundLevels own[] = {{10, 20, 30}, {40, 50, 60}};
    pid_t savers[2];
    for (int i = 0; i < 2; ++i)
      savers[i] = testing::start_child([&, i] {
        // Only the second saver moves. Code 95 marks a failed move, so it is not taken for a
        // save's result.
        if (i == 1 && c.second_in_own_pid_namespace && !testing::enter_pid_namespace()) return 95;
        // The first failing save ends the loop, and its error number becomes the exit code.
        for (int round = 0; round < 300; ++round)
          if (const int code = save_code(own[i]); code != 0) return code;
        return 0;
      });
    // Both savers must have ended before the file is read and the folder listed, or a save under
    // way could still change them.
    for (pid_t saver : savers) {
      int status = 0;
      ::waitpid(saver, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "a saver failed: code " << WEXITSTATUS(status);
    }
    const std::string now = read_file("VORELLA.INI");
    // Either saver may finish last, so either whole line is right.
    EXPECT_TRUE(now == format_settings_line(own[0]) || now == format_settings_line(own[1])) << now;
    EXPECT_EQ(names_in("."), std::set<std::string>{"VORELLA.INI"});
  }
}

// With no file yet, no old file's lock orders the saves: savers meet at the temporary name.
// The other saver fails at every write (a file-size limit) after naming its temporary (it
// makes no nameless files), while this one removes the file and saves again, round after
// round: this one never loses its rename, and nothing but the file is left.
TEST(SaveSafety, FirstSaveBesideAFailingSaveNeverLosesItsRename) {
  TempFolder folder;
  // No byte is ever written to this pipe. Closing its last write end is the signal to stop.
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  // The child first closes its own copy of the write end. While it held one open, the parent's
  // close would not show as a hang-up and the child would never stop.
  const pid_t other = testing::start_child([&] {
    ::close(stop[1]);
    if (!testing::restrict_file_calls({.no_unnamed_files = true})) return 96;
    // The signal's default action ends the process. Ignored, it lets the write past the limit fail
    // with an error that the save can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 97;
    // A closed write end is reported as a hang-up even though only input is asked for. The poll's
    // timeout of zero makes it a mere check between saves.
    pollfd stopped{stop[0], POLLIN, 0};
    while (::poll(&stopped, 1, 0) == 0) save_code(new_levels);
    return 0;
  });
  ::close(stop[0]);
  const int code = in_child([&] {
    // The file is removed before each save, so every round is a first save again. Any failure ends
    // the rounds and is returned.
    for (int round = 0; round < 1000; ++round) {
      ::unlink("VORELLA.INI");
      if (const int code = save_code(old_levels); code != 0) return code;
    }
    return 0;
  });
  ::close(stop[1]);
  // The write end has to be closed before this wait: in the other order the parent would wait for
  // a child that is itself waiting for the close.
  int status = 0;
  ::waitpid(other, &status, 0);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  // The other saver's levels must not appear, since none of its saves can write a whole line.
  EXPECT_EQ(read_file("VORELLA.INI"), old_line);
  EXPECT_EQ(names_in("."), std::set<std::string>{"VORELLA.INI"});
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro under AddressSanitizer; Clang is asked through __has_feature in the next
// branch.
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
  // Longer than the new line, so an overwrite without a cut would leave the old tail behind it.
  const std::string long_old = "1 2 3 and a much longer hand-edited line\r\nsecond line\r\n";
  // In both failing cases the old line must survive, although there is no second file to fall back
  // on.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.limits.disk_full && writes_are_checked_by_a_sanitizer) {
      std::cout << "skipped under AddressSanitizer, which needs its own writes: " << c.name << "\n";
      continue;
    }
    TempFolder folder;
    // The file is made before the folder is closed to writing. Under root the folder is root's,
    // and 0755 keeps the user out; otherwise the tester owns it, and 0555 takes away the right to
    // add files.
    write_file("VORELLA.INI", c.old_bytes);
    ::chown("VORELLA.INI", user->uid, user->gid);
    ::chmod(folder.path().c_str(), ::geteuid() == 0 ? 0755 : 0555);
    const ino_t inode = stat_of("VORELLA.INI").st_ino;
    // The limits are set in a child, since a lowered hard limit cannot be raised again by an
    // ordinary user. Codes 96 to 98 tell which preparation failed.
    const int code = in_child([&] {
      if (!testing::become(*user)) return 98;
      std::signal(SIGXFSZ, SIG_IGN);  // as the program does: the write fails instead
      const rlimit limit{c.size_limit, c.size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 97;
      if (c.limits.disk_full && !testing::restrict_file_calls(c.limits)) return 96;
      return save_code(new_levels);
    });
    EXPECT_EQ(code, c.error ? static_cast<int>(*c.error) : 0);
    EXPECT_EQ(read_file("VORELLA.INI"), c.bytes_after);
    // The same inode as before shows that the file was rewritten, not replaced.
    EXPECT_EQ(stat_of("VORELLA.INI").st_ino, inode);
    EXPECT_EQ(names_in("."), std::set<std::string>{"VORELLA.INI"});
  }
}

}  // namespace
}  // namespace vorella
