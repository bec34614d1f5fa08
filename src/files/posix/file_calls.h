#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/code_place.h"
#include "base/run_error.h"
#include "base/unique_descriptor.h"
#include "files/file.h"

// System calls on files shared by the readers and the writer. Each retries an interrupted call
// only after looking at the end signals, so that no file operation outlasts a request to end.
namespace vorella::file_calls {

// SIGINT, SIGTERM and SIGHUP wait while this lives, so that a program they end leaves no
// temporary name behind; whichever arrived meanwhile acts when it goes.
class EndSignalsHeld {
 public:
  EndSignalsHeld();
  ~EndSignalsHeld();
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

// The folder and the name of a file.
struct Place {
  std::string folder;
  std::string base;
};
Place place_of(const std::string& path);

// The file itself, or the file that a chain of links ends at (the links stay). A link that
// points nowhere names the file to create. Nothing, with errno, for a chain that never ends.
std::optional<Place> follow_links(const std::string& path);

// openat(2); -1 with errno on failure.
int open_at(int folder, const std::string& path, int flags, mode_t mode = 0);

// read(2) of up to size bytes; -1 with errno on failure, 0 at the end.
ssize_t read_some(int descriptor, void* buffer, size_t size);

// Takes a shared or exclusive flock. Another save of this program holds its lock only for the
// moment it takes to write one line, so a busy lock is waited for briefly; one held longer
// belongs to another program and is a sharing violation (false, errno EWOULDBLOCK).
bool lock_file(int descriptor, int operation);

// Writes all bytes at the offset, or at the descriptor's own position (a pipe, a device) for
// an offset of -1; false with errno on failure (ENOSPC for a write of 0).
bool write_all_at(int descriptor, std::string_view bytes, off_t offset);

bool is_same_file(const struct stat& a, const struct stat& b);
// What takes bytes as they come instead of holding them: a character or block device, a FIFO.
bool is_device_or_pipe(const struct stat& info);
// Whether the name in the folder still holds the open file.
bool still_named(int folder, const std::string& name, int descriptor);

// The mode a new file gets from this process's umask.
mode_t new_file_mode();

[[noreturn]] void fail(RunError code, const std::string& name, int error_number, CodePlace where);
// Only regular files are read or written: a FIFO, a device or a directory would block the
// program, feed it without end, or is no settings file.
void refuse_unless_regular(const struct stat& info, const std::string& name, CodePlace where);

}  // namespace vorella::file_calls

namespace vorella {

// The one place where the system's errors become program errors.
RunError run_error_for_open(int error_number, FileRoles roles);
RunError run_error_for_io(int error_number);

}  // namespace vorella
