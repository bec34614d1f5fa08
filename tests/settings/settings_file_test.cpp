/*
 * Loads and saves the settings file in a temporary folder and checks the run errors and the bytes
 * on disk. The load and save helpers turn a raised error into a value, with nullopt for success,
 * so that a test can go on after a failure. Locking and a failed write need a second process, so
 * those tests fork. Where a save fails on an existing file, the old bytes must remain.
 */
#include "settings/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "settings/settings_format.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::error_of;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

struct SettingsFileTest : ::testing::Test {
  TempFolder folder;
  const std::string ini = folder / "VORELLA.INI";
  testing::VirtualDevice device{folder};
  ShowState state;
  std::optional<RunError> load() {
    return error_of([&] { load_settings(*device, state); });
  }
  std::optional<RunError> save() {
    return error_of([&] { save_settings(*device, state); });
  }
};

TEST_F(SettingsFileTest, LoadAndSaveOnDisk) {
  EXPECT_EQ(load(), RunError::file_not_found);
  write_file(ini, "");
  EXPECT_EQ(load(), RunError::input_past_end);
  write_file(ini, "1 2 3 and a much longer hand-edited line\r\nsecond line\r\n");
  EXPECT_EQ(load(), std::nullopt);
  EXPECT_EQ(state.background_levels, (BackgroundLevels{1, 2, 3}));
  state.background_levels = {5, 12, 40};
  EXPECT_EQ(save(), std::nullopt);
  // The 34 new bytes replace a longer file as a whole; nothing of the old text may remain behind
  // them.
  EXPECT_EQ(read_file(ini), format_settings_line({5, 12, 40}));
  std::filesystem::remove(ini);
  EXPECT_EQ(save(), std::nullopt);  // saving creates a missing file
  EXPECT_EQ(read_file(ini), format_settings_line({5, 12, 40}));
  // One entry in the folder means that saving left no second file beside the settings.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(SettingsFileTest, ReadOnlyFileIsRefusedAndKept) {
  write_file(ini, "1 2 3\r\n");
  chmod(ini.c_str(), 0444);
  state.background_levels = {9, 9, 9};
  // The folder stays writable, so putting a new file in its place would be permitted; the refusal
  // must come from the file's own mode.
  EXPECT_EQ(save(), RunError::path_file_access);
  EXPECT_EQ(read_file(ini), "1 2 3\r\n");
}

TEST_F(SettingsFileTest, FileLockedByAnotherProcess) {
  write_file(ini, "1 2 3\r\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child asks for the lock before it writes the byte, and the parent blocks in read until
  // then, so load and save meet a lock that is already held.
  const pid_t holder = fork();
  if (holder == 0) {
    const int descriptor = open(ini.c_str(), O_RDONLY);
    flock(descriptor, LOCK_EX);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(load(), RunError::permission_denied);
  EXPECT_EQ(save(), RunError::permission_denied);
  // The lock goes when its holder ends, and waitpid makes sure that it has ended before load is
  // tried again.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(read_file(ini), "1 2 3\r\n");
  EXPECT_EQ(load(), std::nullopt);
}

TEST_F(SettingsFileTest, DiskFullKeepsTheOldFile) {
  const std::string old_line = format_settings_line({1, 2, 3});
  write_file(ini, old_line);
  // The size limit and the ignored signal hold for a whole process, so the child takes them and
  // the test process stays unaffected.
  const pid_t child = fork();
  if (child == 0) {
    // A file-size limit below one line stands in for a full disk.
    signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past 10 bytes fails with an error instead of ending the
    // process; the new line needs 34.
    rlimit limit{10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    state.background_levels = {63, 63, 63};
    // The exit status carries the result, as an expectation failing in the child would not reach
    // the parent. _exit also skips the exit handlers inherited through the fork.
    _exit(save() == RunError::disk_full ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(ini), old_line);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}),
            1);  // no temporary left
}

TEST_F(SettingsFileTest, DirectoriesAndLinks) {
  std::filesystem::create_directory(ini);
  EXPECT_EQ(load(), RunError::path_file_access);
  EXPECT_EQ(save(), RunError::path_file_access);
  std::filesystem::remove(ini);
  write_file(folder / "real.ini", "1 2 3\r\n");
  // The relative target is resolved from the folder of the link, not from the working directory.
  std::filesystem::create_symlink("real.ini", ini);
  state.background_levels = {4, 5, 6};
  EXPECT_EQ(save(), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(ini));  // written through the link
  EXPECT_EQ(read_file(folder / "real.ini"), format_settings_line({4, 5, 6}));
}

}  // namespace
}  // namespace vorella
