// Saving: the new content replaces the old file whole, and no other file is touched.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "base/end_signal.h"
#include "device/files/file.h"
#include "device/files/posix/file_calls.h"

namespace vorella {

using namespace file_calls;

namespace {

constexpr FileRoles save_roles{RunError::path_file_access};
constexpr int longest_link_chain = 40;
// Larger than any file a save writes: a temporary name holding more is not a save's.
constexpr off_t largest_temporary_bytes = 256;

// The folder and the name of the file that a save replaces.
struct Place {
  std::string folder;
  std::string base;
};

Place place_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The name a new file bears for the instant between being linked into the folder and the
// rename: one that no user picks, and the same every time, so that the one a killed save
// left is found again by the next save.
std::string temporary_name(const Place& place) {
  return "." + place.base + ".vorella-save";
}

// The file itself, or the file that a chain of links ends at (the links stay). A link that
// points nowhere names the file to create.
Place follow_links(const std::string& name, CodePlace where) {
  std::string path = name;
  for (int hop = 0; hop <= longest_link_chain; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return place_of(path);
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) return place_of(path);  // the open that follows reports it
    if (static_cast<size_t>(length) == target.size())
      fail(save_roles.unlisted_open_refusal, name, ENAMETOOLONG, where);
    target.resize(static_cast<size_t>(length));
    if (target.front() != '/') {
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  fail(save_roles.unlisted_open_refusal, name, ELOOP, where);
}

// The file as it stands, open for writing and locked against other saves; no descriptor when
// there is no file yet.
struct ExistingFile {
  UniqueDescriptor descriptor;
  struct stat info {};
};

ExistingFile lock_existing(int folder, const Place& place, const std::string& name,
                           CodePlace where) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct stat named {};
    if (::fstatat(folder, place.base.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return {};
      fail(run_error_for_open(errno, save_roles), name, errno, where);
    }
    refuse_unless_regular(named, name, where);
    // No write bit is the read-only attribute; refused even where the system would allow root.
    if ((named.st_mode & 0222) == 0) fail(RunError::path_file_access, name, EACCES, where);
    ExistingFile existing;
    existing.descriptor.reset(
        open_at(folder, place.base, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!existing.descriptor.is_open()) {
      if (errno == ENOENT) continue;  // replaced by another save between the two looks
      fail(run_error_for_open(errno, save_roles), name, errno, where);
    }
    if (::fstat(existing.descriptor.get(), &existing.info) != 0)
      fail(run_error_for_io(errno), name, errno, where);
    refuse_unless_regular(existing.info, name, where);
    if (!lock_file(existing.descriptor.get(), LOCK_EX))
      fail(run_error_for_open(errno, save_roles), name, errno, where);
    // The lock counts only while the name still holds this file: a save that ended meanwhile
    // has put its own file in its place.
    if (::fstatat(folder, place.base.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        is_same_file(named, existing.info))
      return existing;
  }
  fail(RunError::permission_denied, name, EWOULDBLOCK, where);
}

bool still_named(int folder, const std::string& path, int descriptor) {
  struct stat named {};
  struct stat held {};
  return ::fstatat(folder, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(descriptor, &held) == 0 && is_same_file(named, held);
}

// Removes the temporary name that a killed save left, but only a plain file of a save's size
// that no save holds any more; anything else there is refused, never removed.
void clear_abandoned_temporary(int folder, const std::string& temporary, CodePlace where) {
  constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueDescriptor left(open_at(folder, temporary, O_RDONLY | flags));
  if (!left.is_open() && errno == EACCES) left.reset(open_at(folder, temporary, O_WRONLY | flags));
  if (!left.is_open()) {
    if (errno == ENOENT) return;  // renamed or removed meanwhile
    fail(run_error_for_open(errno, save_roles), temporary, errno, where);
  }
  struct stat info {};
  if (::fstat(left.get(), &info) != 0) fail(run_error_for_io(errno), temporary, errno, where);
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_size > largest_temporary_bytes)
    raise_run_error(RunError::path_file_access, temporary + ": in the way of the save", where);
  if (!lock_file(left.get(), LOCK_EX))
    fail(run_error_for_open(errno, save_roles), temporary, errno, where);
  if (still_named(folder, temporary, left.get())) ::unlinkat(folder, temporary.c_str(), 0);
}

// A new file, nameless while it is written, so that a process killed meanwhile leaves nothing.
// Where the file system has no such files, -1 with errno EOPNOTSUPP.
UniqueDescriptor create_unnamed(int folder) {
  UniqueDescriptor file(open_at(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (!file.is_open() && (errno == EISDIR || errno == EINVAL)) errno = EOPNOTSUPP;
  if (file.is_open()) ::flock(file.get(), LOCK_EX);  // nobody else can reach it yet
  return file;
}

// Gives the nameless file its temporary name; false (errno set) where it cannot be linked
// at all: no /proc and a system that links by descriptor only for privileged processes.
bool link_unnamed(int folder, int file, const std::string& temporary, CodePlace where) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (::linkat(file, "", folder, temporary.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != EEXIST) {
      const std::string source = "/proc/self/fd/" + std::to_string(file);
      if (::linkat(AT_FDCWD, source.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    }
    if (errno != EEXIST) return false;
    clear_abandoned_temporary(folder, temporary, where);
  }
  errno = EWOULDBLOCK;
  return false;
}

// The named fallback: the temporary name is made and locked at once; a failed save removes it.
UniqueDescriptor create_named(int folder, const std::string& temporary, CodePlace where) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    UniqueDescriptor file(
        open_at(folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.is_open()) {
      if (errno != EEXIST) return file;
      clear_abandoned_temporary(folder, temporary, where);
      continue;
    }
    // Another save may have taken the new, still unlocked file for abandoned and removed it.
    if (lock_file(file.get(), LOCK_EX) && still_named(folder, temporary, file.get())) return file;
  }
  errno = EWOULDBLOCK;
  return {};
}

// The owner and group of the old file, where the system lets this process give them.
bool keep_owner(int file, const struct stat& old) {
  struct stat now {};
  if (::fstat(file, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  return ::fchown(file, old.st_uid, old.st_gid) == 0;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool is_refusal(int error_number) {
  return error_number == EACCES || error_number == EPERM || error_number == EROFS;
}

// Removes the temporary name when the save does not get as far as the rename.
struct TemporaryName {
  int folder;
  std::string path;  // empty while the file has no name, and after the rename
  ~TemporaryName() {
    if (!path.empty()) ::unlinkat(folder, path.c_str(), 0);
  }
};

enum class Outcome { replaced, write_in_place };

// The new content in a temporary file beside the old one, which then takes the old file's name
// by rename; the old file's mode, owner and group go with it.
Outcome replace_through_temporary(int folder, const Place& place, const ExistingFile& existing,
                                  std::string_view bytes, const std::string& name,
                                  CodePlace where) {
  const bool exists = existing.descriptor.is_open();
  const std::string temporary = temporary_name(place);
  for (const bool nameless : {true, false}) {
    TemporaryName named{folder, {}};
    UniqueDescriptor file =
        nameless ? create_unnamed(folder) : create_named(folder, temporary, where);
    if (!file.is_open()) {
      if (nameless && errno == EOPNOTSUPP) continue;
      if (exists && is_refusal(errno)) return Outcome::write_in_place;  // a folder not writable
      fail(run_error_for_open(errno, save_roles), name, errno, where);
    }
    if (!nameless) named.path = temporary;
    if (exists && !keep_owner(file.get(), existing.info)) return Outcome::write_in_place;
    const mode_t mode = exists ? existing.info.st_mode & 07777 : new_file_mode();
    if (::fchmod(file.get(), mode) != 0 || !write_all_at(file.get(), bytes, 0) ||
        ::fsync(file.get()) != 0)
      fail(run_error_for_io(errno), name, errno, where);
    if (nameless) {
      if (!link_unnamed(folder, file.get(), temporary, where)) {
        if (errno == EWOULDBLOCK) fail(RunError::permission_denied, name, errno, where);
        continue;  // written again under a name of its own
      }
      named.path = temporary;
    }
    if (::renameat(folder, temporary.c_str(), folder, place.base.c_str()) != 0)
      fail(run_error_for_io(errno), name, errno, where);
    named.path.clear();
    ::fsync(folder);  // the rename itself on the disk
    return Outcome::replaced;
  }
  fail(save_roles.unlisted_open_refusal, name, EOPNOTSUPP, where);
}

// Rewrites the old file where it stands: for a folder where no new file can be made. The file
// is never truncated first, so whatever stops the save (a full disk, a size limit, a kill), it
// still holds three levels, the old or the new ones.
void write_in_place(ExistingFile& existing, std::string_view bytes, const std::string& name,
                    CodePlace where) {
  const int file = existing.descriptor.get();
  // A size limit below the new line would stop the write part-way through the old line.
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      bytes.size() > limit.rlim_cur)
    fail(run_error_for_io(EFBIG), name, EFBIG, where);
  const auto old_size = static_cast<size_t>(std::max<off_t>(existing.info.st_size, 0));
  const size_t overlap = std::min(old_size, bytes.size());
  // First the bytes beyond the old end: a full disk refuses them before any old byte changes.
  if (!write_all_at(file, bytes.substr(overlap), static_cast<off_t>(overlap))) {
    const int error_number = errno;
    // Back to the old end, so that no part of the new tail runs on from the old line. Should
    // that fail too, the write's error is still what stopped the save (the old bytes, never
    // touched, still lead the file), and the report says the file kept the part.
    if (::ftruncate(file, static_cast<off_t>(old_size)) != 0) {
      const std::string cut_error = std::strerror(errno);
      raise_run_error(run_error_for_io(error_number),
                      name + ": " + std::strerror(error_number) +
                          "; what was written past the old end stays: " + cut_error,
                      where);
    }
    fail(run_error_for_io(error_number), name, error_number, where);
  }
  // Then over the old bytes, which takes no new room; the old file's tail is cut off last.
  if (!write_all_at(file, bytes.substr(0, overlap), 0) ||
      (old_size > bytes.size() && ::ftruncate(file, static_cast<off_t>(bytes.size())) != 0) ||
      ::fsync(file) != 0 || !existing.descriptor.close_checked())
    fail(run_error_for_io(errno), name, errno, where);
}

}  // namespace

void replace_file(const char* name_in, std::string_view bytes, CodePlace where) {
  const std::string name = name_in;
  const Place place = follow_links(name, where);
  UniqueDescriptor folder(open_at(AT_FDCWD, place.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.is_open()) fail(run_error_for_open(errno, save_roles), name, errno, where);
  ExistingFile existing = lock_existing(folder.get(), place, name, where);
  if (replace_through_temporary(folder.get(), place, existing, bytes, name, where) ==
      Outcome::write_in_place)
    write_in_place(existing, bytes, name, where);
}

}  // namespace vorella
