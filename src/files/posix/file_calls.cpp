/*
 * Wraps the POSIX calls for opening, locking, reading and writing files, and maps errno values to
 * run errors. The call wrappers report failure through their result and errno, which the caller
 * hands to run_error_for_open() or run_error_for_io() and then to fail(). Interrupted calls go
 * through end_if_signalled() before they are tried again.
 */
#include "files/posix/file_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "base/end_signal.h"
#include "files/file.h"

namespace vorella {

namespace file_calls {

namespace {

constexpr std::chrono::milliseconds lock_wait{500};
constexpr std::chrono::milliseconds lock_retry_interval{2};
constexpr int longest_link_chain = 40;

}  // namespace

EndSignalsHeld::EndSignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &ending, &previous_);
}

// Restores the earlier mask instead of unblocking the three signals, so a hold inside another one
// does not end the outer hold.
EndSignalsHeld::~EndSignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

// "a/b/c" gives "a/b" and "c", "/etc" gives "/" and "etc", and a bare name gets the folder ".".
Place place_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::optional<Place> follow_links(const std::string& name) {
  std::string path = name;
  // Follows up to 40 links; if the path reached then is still a link, the chain counts as endless.
  for (int hop = 0; hop <= longest_link_chain; ++hop) {
    struct stat info {};
    // A missing path ends the chain too, which is how a dangling link names the file to create.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return place_of(path);
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) return place_of(path);  // the open that follows reports it
    // readlink neither ends the text with a zero nor reports a cut, so a completely filled buffer
    // may hold a shortened target.
    if (static_cast<size_t>(length) == target.size()) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    target.resize(static_cast<size_t>(length));
    // A relative target counts from the link's own folder: "conf/a" pointing to "b" leads to
    // "conf/b".
    if (target.front() != '/') {
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  errno = ELOOP;
  return std::nullopt;
}

int open_at(int folder, const std::string& path, int flags, mode_t mode) {
  for (;;) {
    const int descriptor = ::openat(folder, path.c_str(), flags, mode);
    if (descriptor >= 0 || errno != EINTR) return descriptor;
    end_if_signalled();
  }
}

ssize_t read_some(int descriptor, void* buffer, size_t size) {
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
    end_if_signalled();
  }
}

// Polls without blocking every 2 ms for up to 500 ms, so that end signals are seen between tries.
// Errors other than a busy lock or an interruption fail at once.
bool lock_file(int descriptor, int operation) {
  const auto deadline = std::chrono::steady_clock::now() + lock_wait;
  for (;;) {
    if (::flock(descriptor, operation | LOCK_NB) == 0) return true;
    // Kept because the calls below may overwrite errno, which the caller needs.
    const int error_number = errno;
    end_if_signalled();
    if (error_number == EINTR) continue;
    if (error_number != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      errno = error_number;
      return false;
    }
    std::this_thread::sleep_for(lock_retry_interval);
  }
}

bool write_all_at(int descriptor, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = offset < 0 ? ::write(descriptor, bytes.data(), bytes.size())
                                       : ::pwrite(descriptor, bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno != EINTR) return false;
      end_if_signalled();
      continue;
    }
    // Without this, a write that takes nothing would repeat forever.
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    // A write may take part of the bytes: after 60 of 100 at offset 0, the other 40 go to offset
    // 60.
    bytes.remove_prefix(static_cast<size_t>(written));
    if (offset >= 0) offset += written;
  }
  return true;
}

// Inode numbers are unique only within one file system, so the device must match as well.
bool is_same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool is_device_or_pipe(const struct stat& info) {
  return S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode);
}

// The name itself is examined, so a symbolic link put in the file's place does not match, even one
// pointing to the same file. A failed lookup counts as no match.
bool still_named(int folder, const std::string& name, int descriptor) {
  struct stat named {};
  struct stat held {};
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(descriptor, &held) == 0 && is_same_file(named, held);
}

// The umask can be read only by setting it, so it is set to 0 and put back at once. A mask of 022
// gives mode 0644.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void fail(RunError code, const std::string& name, int error_number, CodePlace where) {
  raise_run_error(code, name + ": " + std::strerror(error_number), where);
}

void refuse_unless_regular(const struct stat& info, const std::string& name, CodePlace where) {
  if (!S_ISREG(info.st_mode))
    raise_run_error(RunError::path_file_access, name + ": not a regular file", where);
}

}  // namespace file_calls

// Also serves failed locks: lock_file() leaves EWOULDBLOCK for a lock held too long, which becomes
// permission_denied here. Codes not listed depend on the caller's roles.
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

// For a file already open: running out of space or quota, or passing the size limit, becomes
// disk_full, whereas at open a lack of space counts as too_many_files.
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

}  // namespace vorella
