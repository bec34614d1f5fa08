// Files that are not what they seem: a FIFO, a device, a folder, a huge file of NUL bytes.
// Each case runs in a child with a deadline, so that a reader that blocks or spins for ever
// fails the test (status 142, SIGALRM) instead of hanging it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "base/end_signal.h"
#include "screens/read_me_viewer.h"
#include "settings/settings_file.h"
#include "state/background_value.h"
#include "support/process_support.h"
#include "support/test_support.h"

namespace vorella {
namespace {

namespace fs = std::filesystem;
using testing::in_child;
using testing::TempFolder;
using testing::VirtualDevice;

// Only for a reader that blocks or spins: generous, as a loaded machine may be slow.
constexpr unsigned deadline_s = 120;
constexpr int wrong_detail = 90;

// The error code that the call raises as the child's exit code (0 for none, the status for a
// program end); a report without the reason "not a regular file" gives 90.
int outcome_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunErrorRaised& error) {
    if (error.detail.find("not a regular file") == std::string::npos) return wrong_detail;
    return static_cast<int>(error.code);
  } catch (const ProgramEnd& end) {
    return end.exit_status;
  }
  return 0;
}

int within_deadline(const std::function<int()>& body) {
  return in_child([&] {
    ::alarm(deadline_s);
    return body();
  });
}

void load(const TempFolder& folder) {
  VirtualDevice device(folder);
  ShowState state;
  load_settings(*device, state);
}

void save(const TempFolder& folder) {
  VirtualDevice device(folder);
  ShowState state;
  save_settings(*device, state);
}

void view_read_me(const TempFolder& folder) {
  VirtualDevice device(folder, true);
  device.open();
  ShowState state;
  show_read_me(*device, state);
}

struct Hostile {
  std::string name;
  std::function<void(const char*)> make;
  std::function<bool(const char*)> still_there;
};

const Hostile hostiles[] = {
    {"a FIFO that no one writes", [](const char* path) { ::mkfifo(path, 0666); },
     [](const char* path) { return fs::is_fifo(path); }},
    {"a link to /dev/zero", [](const char* path) { fs::create_symlink("/dev/zero", path); },
     [](const char* path) { return fs::is_symlink(path); }},
    {"a link to /dev/null", [](const char* path) { fs::create_symlink("/dev/null", path); },
     [](const char* path) { return fs::is_symlink(path); }},
    {"a folder", [](const char* path) { fs::create_directory(path); },
     [](const char* path) { return fs::is_directory(path); }},
};

TEST(HostileFiles, OnlyRegularFilesAreReadOrWritten) {
  constexpr int access_error = static_cast<int>(RunError::path_file_access);
  for (const Hostile& hostile : hostiles) {
    SCOPED_TRACE(hostile.name);
    TempFolder folder;
    const std::string settings = folder / "VORELLA.INI";
    hostile.make(settings.c_str());
    hostile.make((folder / "READVRL.TXT").c_str());
    const std::pair<const char*, void (*)(const TempFolder&)> calls[] = {
        {"load", load}, {"save", save}, {"read-me", view_read_me}};
    for (const auto& [name, call] : calls)
      EXPECT_EQ(within_deadline([&] { return outcome_of([&] { call(folder); }); }), access_error)
          << name;
    EXPECT_TRUE(hostile.still_there(settings.c_str()));
  }
}

void on_end_signal(int signal_number) {
  record_end_signal(signal_number);
}

// A sparse file far larger than the readers get through in the deadline: the end signal
// ends the read with its status instead of the error at the end of the file.
TEST(HostileFiles, EndSignalStopsTheReadOfAHugeFileOfNulBytes) {
  const std::pair<const char*, void (*)(const TempFolder&)> readers[] = {
      {"VORELLA.INI", load}, {"READVRL.TXT", view_read_me}};
  for (const auto& [name, reader] : readers) {
    SCOPED_TRACE(name);
    TempFolder folder;
    const std::string path = folder / name;
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::ftruncate(file, off_t{1} << 40), 0);  // a terabyte of holes
    ::close(file);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t reader_pid = testing::start_child([&, reader = reader] {
      ::alarm(deadline_s);
      struct sigaction action {};
      action.sa_handler = on_end_signal;
      ::sigaction(SIGTERM, &action, nullptr);
      (void)!::write(ready[1], "r", 1);
      return outcome_of([&] { reader(folder); });
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // Well into the file, by what it has read, not by a time; the reader's alarm ends the wait
    // if it never gets there.
    int status = 0;
    bool ended = false;
    while (!ended && testing::read_offset(reader_pid, path).value_or(0) < (int64_t{64} << 20))
      if (!(ended = ::waitpid(reader_pid, &status, WNOHANG) == reader_pid)) ::usleep(1000);
    if (!ended) {
      ::kill(reader_pid, SIGTERM);
      ::waitpid(reader_pid, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    ::close(ready[0]);
    ::close(ready[1]);
  }
}

}  // namespace
}  // namespace vorella
