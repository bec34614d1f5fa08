#include "files/posix/temporary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file.h"

namespace vorella::file_calls {

namespace {

constexpr FileRoles save_roles{RunError::path_file_access};
// Each time the temporary name is found taken, another save has just had it.
constexpr int attempts_at_the_name = 100;

bool is_leftover(const struct stat& info, off_t largest_bytes) {
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_size <= largest_bytes;
}

}  // namespace

TemporaryFile::TemporaryFile(int folder, const std::string& replaced, off_t largest_bytes)
    : folder_(folder),
      replaced_(replaced),
      temporary_("." + replaced + ".vorella-save"),
      largest_bytes_(largest_bytes) {}

TemporaryFile::~TemporaryFile() {
  if (named_) ::unlinkat(folder_, temporary_.c_str(), 0);
}

bool TemporaryFile::create(bool nameless, const std::string& name, CodePlace where) {
  return nameless ? create_unnamed() : create_named(name, where);
}

bool TemporaryFile::create_unnamed() {
  file_.reset(open_at(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (!file_.is_open()) {
    if (errno == EISDIR || errno == EINVAL) errno = EOPNOTSUPP;
    return false;
  }
  ::flock(file_.get(), LOCK_EX);  // nobody else can reach it yet
  return true;
}

// The temporary name is opened, made if need be, and is this save's once it is locked and
// still names the file; a save that had it before has renamed it or removed it by then. A
// leftover of a killed save is taken over, emptied.
bool TemporaryFile::create_named(const std::string& name, CodePlace where) {
  constexpr int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  held_.emplace();
  for (int attempt = 0; attempt < attempts_at_the_name; ++attempt) {
    struct stat info {};
    // Anything but a save's leftover is refused before it is opened, never removed.
    if (::fstatat(folder_, temporary_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        info.st_nlink != 0 && !is_leftover(info, largest_bytes_))
      raise_run_error(RunError::path_file_access, temporary_ + ": in the way of the save", where);
    file_.reset(open_at(folder_, temporary_, flags, 0600));
    if (!file_.is_open()) return false;
    if (!lock_file(file_.get(), LOCK_EX))
      fail(run_error_for_open(errno, save_roles), name, errno, where);
    if (!still_named(folder_, temporary_, file_.get())) {
      // The save that had the name has put its file in place: that file's lock orders the rest.
      if (still_named(folder_, replaced_, file_.get())) {
        errno = EEXIST;
        return false;
      }
      continue;
    }
    if (::fstat(file_.get(), &info) != 0) fail(run_error_for_io(errno), name, errno, where);
    if (info.st_nlink == 0) continue;  // removed by the save that had it, as this one looked
    if (!is_leftover(info, largest_bytes_))
      raise_run_error(RunError::path_file_access, temporary_ + ": in the way of the save", where);
    named_ = true;
    // Another user's leftover is removed, not taken over: this process cannot give it its mode.
    if (info.st_uid != ::geteuid()) {
      ::unlinkat(folder_, temporary_.c_str(), 0);
      named_ = false;
      continue;
    }
    if (::ftruncate(file_.get(), 0) != 0) fail(run_error_for_io(errno), name, errno, where);
    return true;
  }
  errno = EWOULDBLOCK;
  return false;
}

// Removes the temporary name that a killed save left, but only a plain file of a save's size
// that no save holds any more; anything else there is refused, never removed.
void TemporaryFile::clear_abandoned(CodePlace where) {
  constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueDescriptor left(open_at(folder_, temporary_, O_RDONLY | flags));
  if (!left.is_open() && errno == EACCES)
    left.reset(open_at(folder_, temporary_, O_WRONLY | flags));
  if (!left.is_open()) {
    if (errno == ENOENT) return;  // renamed or removed meanwhile
    fail(run_error_for_open(errno, save_roles), temporary_, errno, where);
  }
  struct stat info {};
  if (::fstat(left.get(), &info) != 0) fail(run_error_for_io(errno), temporary_, errno, where);
  if (info.st_nlink == 0) return;  // removed meanwhile by the save that had it
  if (!is_leftover(info, largest_bytes_))
    raise_run_error(RunError::path_file_access, temporary_ + ": in the way of the save", where);
  if (!lock_file(left.get(), LOCK_EX))
    fail(run_error_for_open(errno, save_roles), temporary_, errno, where);
  if (still_named(folder_, temporary_, left.get())) ::unlinkat(folder_, temporary_.c_str(), 0);
}

bool TemporaryFile::give_name(CodePlace where) {
  if (named_) return true;
  held_.emplace();
  for (int attempt = 0; attempt < attempts_at_the_name; ++attempt) {
    if (::linkat(file_.get(), "", folder_, temporary_.c_str(), AT_EMPTY_PATH) == 0) {
      named_ = true;
      return true;
    }
    if (errno != EEXIST) {
      const std::string source = "/proc/self/fd/" + std::to_string(file_.get());
      if (::linkat(AT_FDCWD, source.c_str(), folder_, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        named_ = true;
        return true;
      }
    }
    if (errno != EEXIST) {
      held_.reset();
      return false;
    }
    clear_abandoned(where);
  }
  errno = EWOULDBLOCK;
  return false;
}

bool TemporaryFile::take_its_place() {
  if (::renameat(folder_, temporary_.c_str(), folder_, replaced_.c_str()) != 0) return false;
  named_ = false;
  ::fsync(folder_);  // the rename itself on the disk
  return true;
}

}  // namespace vorella::file_calls
