/*
 * Implements the shared file calls and a block reader built on them. Opening checks the file type,
 * opens without blocking, checks the opened file again and takes a shared lock; refill then
 * supplies one block at a time. Interrupted calls and lock waits pass through end_if_signalled
 * before they are repeated. The low-level calls leave errno for their caller, and the two
 * run_error_for functions turn it into the error that fail raises.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/end_signal.h"
#include "device/files/file.h"
#include "device/files/posix/file_calls.h"

namespace vorella {

namespace file_calls {

namespace {

// With 2 ms between tries, a busy lock is tried about 250 times at most before lock_file gives up.
constexpr std::chrono::milliseconds lock_wait{500};
constexpr std::chrono::milliseconds lock_retry_interval{2};

}  // namespace

void UniqueDescriptor::reset(int descriptor) {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = descriptor;
}

// The member is cleared before the close, so the destructor does not close the number again even
// when this close fails. With nothing open it reports success.
bool UniqueDescriptor::close_checked() {
  const int descriptor = std::exchange(descriptor_, -1);
  return descriptor < 0 || ::close(descriptor) == 0;
}

int open_at(int folder, const std::string& path, int flags, mode_t mode) {
  for (;;) {
    const int descriptor = ::openat(folder, path.c_str(), flags, mode);
    if (descriptor >= 0 || errno != EINTR) return descriptor;
    end_if_signalled();
  }
}

bool lock_file(int descriptor, int operation) {
  const auto deadline = std::chrono::steady_clock::now() + lock_wait;
  for (;;) {
    if (::flock(descriptor, operation | LOCK_NB) == 0) return true;
    // Kept because the signal check, the clock and the sleep may change errno, which the caller
    // needs for its report.
    const int error_number = errno;
    end_if_signalled();
    if (error_number == EINTR) continue;
    // Only a busy lock is worth waiting for; other errors return at once. The deadline is checked
    // after a try, so at least one is made.
    if (error_number != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      errno = error_number;
      return false;
    }
    std::this_thread::sleep_for(lock_retry_interval);
  }
}

bool write_all_at(int descriptor, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(descriptor, bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno != EINTR) return false;
      end_if_signalled();
      continue;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
    // Pointer and offset must move together: if 5 of 8 bytes are taken at offset 10, the other 3
    // go to offset 15. pwrite leaves the descriptor's own position alone.
    offset += written;
  }
  return true;
}

// Inode numbers are unique only within one device, so both must match.
bool is_same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void fail(RunError code, const std::string& name, int error_number, CodePlace where) {
  raise_run_error(code, name + ": " + std::strerror(error_number), where);
}

void refuse_unless_regular(const struct stat& info, const std::string& name, CodePlace where) {
  if (!S_ISREG(info.st_mode))
    raise_run_error(RunError::path_file_access, name + ": not a regular file", where);
}

}  // namespace file_calls

using namespace file_calls;

// EWOULDBLOCK arrives here once lock_file has run out of time. Unlisted errors, such as ELOOP,
// take the caller's choice from roles.
RunError run_error_for_open(int error_number, FileRoles roles) {
  switch (error_number) {
    case ENOENT:
      return RunError::file_not_found;
    case EMFILE:
    case ENFILE:
    case ENOSPC:  // at create: no room for a new directory entry
    case EDQUOT:
      return RunError::too_many_files;
    case EWOULDBLOCK:
      return RunError::permission_denied;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return RunError::path_file_access;
    default:
      return roles.unlisted_open_refusal;
  }
}

// For errors once a file is open: lack of room, quota or a size limit all become disk_full.
RunError run_error_for_io(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return RunError::disk_full;
    case EWOULDBLOCK:
      return RunError::permission_denied;
    default:
      return RunError::path_file_access;
  }
}

InputFile::InputFile(const char* name, FileRoles roles, CodePlace where)
    : name_(name), where_(where) {
  // Looked at before it is opened: opening a FIFO or a device can block or have effects.
  struct stat info {};
  if (::stat(name, &info) != 0) fail(run_error_for_open(errno, roles), name_, errno, where);
  refuse_unless_regular(info, name_, where);
  // Without blocking, should it have been swapped for a FIFO meanwhile.
  descriptor_ = open_at(AT_FDCWD, name_, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor_ < 0) fail(run_error_for_open(errno, roles), name_, errno, where);
  // Asks about the opened file itself, since the name may have come to mean another one after the
  // first look.
  if (::fstat(descriptor_, &info) != 0) {
    const int error_number = errno;
    ::close(std::exchange(descriptor_, -1));
    fail(run_error_for_io(error_number), name_, error_number, where);
  }
  const bool regular = S_ISREG(info.st_mode);
  // For a file that is not regular the lock is skipped and errno means nothing;
  // refuse_unless_regular below raises before it is used. A regular file passes that check and
  // gets the lock's error.
  if (!regular || !lock_file(descriptor_, LOCK_SH)) {
    const int error_number = errno;
    ::close(std::exchange(descriptor_, -1));
    refuse_unless_regular(info, name_, where);
    fail(run_error_for_open(error_number, roles), name_, error_number, where);
  }
}

// Closing also gives up the shared lock, so a waiting save can go on.
InputFile::~InputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool InputFile::refill() {
  // One look at the end signals per block: a reader that drops bytes stays within reach of
  // them however long the file.
  end_if_signalled();
  for (;;) {
    const ssize_t got = ::read(descriptor_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) {
      end_if_signalled();
      continue;
    }
    if (got < 0) fail(run_error_for_io(errno), name_, errno, where_);
    // Reached only after a successful read, which replaces the previous block. At the end of the
    // file both indexes are 0 and the result is false.
    next_ = 0;
    end_ = static_cast<size_t>(got);
    return got > 0;
  }
}

}  // namespace vorella
