/*
 * Reads files in blocks under a shared lock and replaces whole files under an exclusive one,
 * turning errno values into run errors. A replacement checks and locks the old file, clears
 * leftovers of killed saves, writes and syncs a temporary file, then renames it over the old name.
 * Links, and existing files whose folder refuses a new one, are rewritten in place instead.
 * Helpers report failure through errno, so it must be read or saved before the next system call.
 */
#include "device/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorella {

namespace {

std::string describe(const std::string& name, int error_number) {
  return name + ": " + std::strerror(error_number);
}

[[noreturn]] void fail(RunError code, const std::string& name, int error_number, CodePlace where) {
  raise_run_error(code, describe(name, error_number), where);
}

// Another process holding a lock is a sharing violation, told apart from other refusals.
bool lock_file(int descriptor, int operation) {
  // LOCK_NB makes a busy lock fail at once with EWOULDBLOCK instead of blocking. Only an
  // interrupted call is repeated, and errno stays set for the caller to translate.
  while (flock(descriptor, operation | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool write_all(int descriptor, std::string_view bytes) {
  // A write may take only part of the bytes: if 4 of 10 are taken, the next round offers the
  // remaining 6. Empty input succeeds without a call.
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // No progress counts as a full disk; otherwise the loop could repeat forever, and the caller
    // would find no fresh errno.
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

// The roles matter only for errors not listed here: ENOTDIR, for one, gives the caller's
// unlisted_open_refusal. EWOULDBLOCK comes from a failed lock_file rather than from the open.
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

// For errors after the open. ENOSPC means disk_full here, while run_error_for_open maps it to
// too_many_files.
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
  do {
    descriptor_ = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (descriptor_ < 0 && errno == EINTR);
  if (descriptor_ < 0) fail(run_error_for_open(errno, roles), name_, errno, where);
  if (!lock_file(descriptor_, LOCK_SH)) {
    // Saved first because close may change errno. The close is done by hand because the destructor
    // does not run for an object whose constructor did not finish.
    const int error_number = errno;
    ::close(descriptor_);
    descriptor_ = -1;
    fail(run_error_for_open(error_number, roles), name_, error_number, where);
  }
}

InputFile::~InputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

// Overwrites the buffer from its start, so bytes not yet taken from the previous block are lost.
// False means the end of the file, with next_ and end_ both 0; a read error is raised instead.
bool InputFile::refill() {
  for (;;) {
    const ssize_t got = ::read(descriptor_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(run_error_for_io(errno), name_, errno, where_);
    next_ = 0;
    end_ = static_cast<size_t>(got);
    return got > 0;
  }
}

namespace {

// Writes into the file itself: for a link, or a folder where no temporary file can be made.
void replace_in_place(const std::string& name, std::string_view bytes, CodePlace where) {
  struct stat target {};
  // stat follows a link, so the target's write bits decide. A target that does not exist passes
  // and is created by the open below.
  if (::stat(name.c_str(), &target) == 0 && (target.st_mode & 0222) == 0)
    fail(RunError::path_file_access, name, EACCES, where);
  int descriptor;
  do {
    // Opened without O_TRUNC: the old content must stay untouched until the exclusive lock is
    // held, and ftruncate empties it only then.
    descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0)
    fail(run_error_for_open(errno, {RunError::path_file_access}), name, errno, where);
  // Failures are noted rather than raised at once, so that the descriptor is closed on each path.
  // The code has a meaning only once error_number is nonzero.
  int error_number = 0;
  RunError code = RunError::disk_full;
  if (!lock_file(descriptor, LOCK_EX)) {
    error_number = errno;
    code = run_error_for_open(error_number, {RunError::path_file_access});
  } else if (::ftruncate(descriptor, 0) != 0 || !write_all(descriptor, bytes) ||
             ::fsync(descriptor) != 0) {
    error_number = errno;
    code = run_error_for_io(error_number);
  }
  // Close can report a delayed write error, but it must not hide an earlier one.
  if (::close(descriptor) != 0 && error_number == 0) {
    error_number = errno;
    code = run_error_for_io(error_number);
  }
  if (error_number != 0) fail(code, name, error_number, where);
}

// A negative descriptor means that creation failed and errno tells why. An open descriptor with an
// empty path still needs name_temporary before it can be renamed.
struct TemporaryFile {
  int descriptor = -1;
  std::string path;  // empty while the file has no name
};

// A new file beside the old one, created exclusively. Unnamed where the file system allows, so
// that a process killed while writing it leaves nothing behind.
TemporaryFile create_temporary(const std::string& name, mode_t mode) {
  TemporaryFile temporary;
  // An unnamed file gets its name later through /proc/self/fd, so without that folder the named
  // kind is used from the start.
  if (::access("/proc/self/fd", X_OK) == 0) {
    temporary.descriptor = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // These three errors mean that unnamed files are not supported here, and lead on to mkstemp.
    // Other errors, such as EACCES, go back to the caller with errno intact.
    if (temporary.descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
      return temporary;
  }
  temporary.path = name + ".XXXXXX";
  temporary.descriptor = ::mkstemp(temporary.path.data());
  if (temporary.descriptor < 0) temporary.path.clear();
  return temporary;
}

// Gives the unnamed file a fresh name beside the old one, just before the rename.
bool name_temporary(TemporaryFile& temporary, const std::string& name) {
  // The count runs on between saves, so a process does not retry a suffix it has used. Process 123
  // first tries NAME.123-1, then NAME.123-2 if that is taken.
  static unsigned counter = 0;
  const std::string source = "/proc/self/fd/" + std::to_string(temporary.descriptor);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path =
        name + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    // The /proc entry is a symbolic link, and following it reaches the open file. linkat never
    // overwrites: a taken name gives EEXIST and the next count is tried.
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary.path = path;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Removes names that a save killed between naming its file and the rename left behind:
// NAME.<pid>-<count> of a process that is gone.
void remove_stale_temporaries(const std::string& name) {
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return;
  const std::string prefix = name + ".";
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = entry_name.substr(prefix.size());
    const size_t dash = rest.find('-');
    // Only digits, one dash and digits pass: 123-4 gives process 123, while bak, -4, 123- and
    // 1-2-3 are left alone.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789-") != std::string_view::npos ||
        rest.find('-', dash + 1) != std::string_view::npos)
      continue;
    const auto pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
    // Signal 0 sends nothing and only tests whether the process exists. Just ESRCH proves it gone;
    // EPERM means it is alive under another user, so its file stays.
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(folder), entry->d_name, 0);
  }
  ::closedir(folder);
}

}  // namespace

void replace_file(const char* name_in, std::string_view bytes, CodePlace where) {
  const std::string name = name_in;
  const FileRoles roles{RunError::path_file_access};

  // The existing file decides: it must be writable and not locked by another process.
  struct stat link_info {};
  const bool exists = ::lstat(name.c_str(), &link_info) == 0;
  // A rename would put a plain file where the link stands, so the target is rewritten instead.
  if (exists && S_ISLNK(link_info.st_mode)) return replace_in_place(name, bytes, where);
  // No write bit is the read-only attribute; refused even where the system would allow root.
  if (exists && (link_info.st_mode & 0222) == 0)
    fail(RunError::path_file_access, name, EACCES, where);
  int existing = -1;
  if (exists) {
    do {
      // Nothing is written through this descriptor; it tests write permission and carries the
      // lock, which is held until the guard closes it.
      existing = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    } while (existing < 0 && errno == EINTR);
    if (existing < 0) fail(run_error_for_open(errno, roles), name, errno, where);
    if (!lock_file(existing, LOCK_EX)) {
      const int error_number = errno;
      ::close(existing);
      fail(run_error_for_open(error_number, roles), name, error_number, where);
    }
  }
  struct ExistingGuard {
    int descriptor;
    ~ExistingGuard() {
      if (descriptor >= 0) ::close(descriptor);
    }
  } guard{existing};

  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives a new
  // file mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = exists ? (link_info.st_mode & 07777) : (0666 & ~mask);
  remove_stale_temporaries(name);
  TemporaryFile temporary = create_temporary(name, mode);
  if (temporary.descriptor < 0) {
    if (errno == EACCES || errno == EPERM || errno == EROFS) {
      if (!exists) fail(run_error_for_open(errno, roles), name, errno, where);
      ::close(guard.descriptor);
      // The old lock has to go first: replace_in_place locks through a separate open, which flock
      // would refuse while this one is held. The -1 keeps the guard from closing the number again.
      guard.descriptor = -1;
      return replace_in_place(name, bytes, where);
    }
    fail(run_error_for_open(errno, roles), name, errno, where);
  }
  int error_number = 0;
  // The order matters: content is complete and synced before the file gets a name, and the first
  // failing step stops the chain with its errno. fchmod sets the exact mode, which the umask or
  // mkstemp may have narrowed.
  if (::fchmod(temporary.descriptor, mode) != 0 || !write_all(temporary.descriptor, bytes) ||
      ::fsync(temporary.descriptor) != 0 ||
      (temporary.path.empty() && !name_temporary(temporary, name)))
    error_number = errno;
  if (::close(temporary.descriptor) != 0 && error_number == 0) error_number = errno;
  // The rename swaps the files in one step, so another process opening the name finds either the
  // old content or the new, not a part.
  if (error_number == 0 && ::rename(temporary.path.c_str(), name.c_str()) != 0)
    error_number = errno;
  if (error_number != 0) {
    // A file that never got a name has already vanished with the close.
    if (!temporary.path.empty()) ::unlink(temporary.path.c_str());
    fail(run_error_for_io(error_number), name, error_number, where);
  }
}

}  // namespace vorella
