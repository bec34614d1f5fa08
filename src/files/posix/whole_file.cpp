// Writing a file whole: the new content replaces the old file at once, and no other file is
// touched.
#include "files/posix/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "files/posix/file_calls.h"
#include "files/posix/temporary_file.h"

namespace vorella {

using namespace file_calls;

namespace {

// The file as it stands, open for writing and locked against other saves; no descriptor when
// there is no file yet.
struct ExistingFile {
  UniqueDescriptor descriptor;
  struct stat info {};
};

ExistingFile lock_existing(int folder, const Place& place, const std::string& name,
                           const WholeFileRules& rules, CodePlace where) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct stat named {};
    if (::fstatat(folder, place.base.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return {};
      fail(run_error_for_open(errno, rules.roles), name, errno, where);
    }
    refuse_unless_regular(named, name, where);
    // No write bit is the read-only attribute; refused even where the system would allow root.
    if ((named.st_mode & 0222) == 0) fail(RunError::path_file_access, name, EACCES, where);
    ExistingFile existing;
    existing.descriptor.reset(
        open_at(folder, place.base, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!existing.descriptor.is_open()) {
      if (errno == ENOENT) continue;  // replaced by another save between the two looks
      fail(run_error_for_open(errno, rules.roles), name, errno, where);
    }
    if (::fstat(existing.descriptor.get(), &existing.info) != 0)
      fail(run_error_for_io(errno), name, errno, where);
    refuse_unless_regular(existing.info, name, where);
    if (!lock_file(existing.descriptor.get(), LOCK_EX))
      fail(run_error_for_open(errno, rules.roles), name, errno, where);
    // The lock counts only while the name still holds this file: a save that ended meanwhile
    // has put its own file in its place.
    if (still_named(folder, place.base, existing.descriptor.get())) return existing;
  }
  fail(RunError::permission_denied, name, EWOULDBLOCK, where);
}

// A file system that keeps no mode, owner or group (FAT through FUSE) answers so: there is
// nothing to keep there, and the save goes on without it.
bool holds_no_modes(int error_number) {
  return error_number == ENOSYS || error_number == EOPNOTSUPP;
}

// The owner and group of the old file, where the system lets this process give them.
bool keep_owner(int file, const struct stat& old) {
  struct stat now {};
  if (::fstat(file, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  return ::fchown(file, old.st_uid, old.st_gid) == 0 || holds_no_modes(errno);
}

bool is_refusal(int error_number) {
  return error_number == EACCES || error_number == EPERM || error_number == EROFS;
}

void write_content(int file, std::string_view bytes, mode_t mode, const std::string& name,
                   CodePlace where) {
  if ((::fchmod(file, mode) != 0 && !holds_no_modes(errno)) || !write_all_at(file, bytes, 0) ||
      ::fsync(file) != 0)
    fail(run_error_for_io(errno), name, errno, where);
}

enum class Outcome { replaced, write_in_place, file_appeared };

// The new content in a temporary file beside the old one, which then takes the old file's name
// by rename; the old file's mode, owner and group go with it.
Outcome replace_through_temporary(int folder, const Place& place, const ExistingFile& existing,
                                  std::string_view bytes, const std::string& name,
                                  const WholeFileRules& rules, CodePlace where) {
  const bool exists = existing.descriptor.is_open();
  for (const bool nameless : {true, false}) {
    TemporaryFile temporary(folder, place.base, rules.largest_bytes);
    if (!temporary.create(nameless, name, where)) {
      if (nameless && errno == EOPNOTSUPP) continue;
      if (errno == EEXIST) return Outcome::file_appeared;
      if (exists && is_refusal(errno)) return Outcome::write_in_place;  // a folder not writable
      fail(run_error_for_open(errno, rules.roles), name, errno, where);
    }
    if (exists && !keep_owner(temporary.descriptor(), existing.info))
      return Outcome::write_in_place;
    write_content(temporary.descriptor(), bytes,
                  exists ? existing.info.st_mode & 07777 : new_file_mode(), name, where);
    if (!temporary.give_name(where)) {
      if (errno == EWOULDBLOCK) fail(RunError::permission_denied, name, errno, where);
      continue;  // written again under a name of its own
    }
    if (!temporary.take_its_place()) fail(run_error_for_io(errno), name, errno, where);
    return Outcome::replaced;
  }
  fail(rules.roles.unlisted_open_refusal, name, EOPNOTSUPP, where);
}

// Rewrites the old file where it stands: for a folder where no new file can be made. The file
// is never truncated first, so whatever stops the write (a full disk, a size limit, a kill),
// it still holds a whole content, the old or the new one, as far as the reader parses it.
void write_in_place(ExistingFile& existing, std::string_view bytes, const std::string& name,
                    CodePlace where) {
  const int file = existing.descriptor.get();
  // A size limit below the new content would stop the write part-way through the old one.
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

void write_whole_file(const std::string& path, std::string_view bytes, const WholeFileRules& rules,
                      CodePlace where) {
  const std::optional<Place> place = follow_links(path);
  if (!place) fail(rules.roles.unlisted_open_refusal, path, errno, where);
  UniqueDescriptor folder(open_at(AT_FDCWD, place->folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.is_open()) fail(run_error_for_open(errno, rules.roles), path, errno, where);
  for (int attempt = 0; attempt < 100; ++attempt) {
    ExistingFile existing = lock_existing(folder.get(), *place, path, rules, where);
    switch (replace_through_temporary(folder.get(), *place, existing, bytes, path, rules, where)) {
      case Outcome::replaced:
        return;
      case Outcome::write_in_place:
        write_in_place(existing, bytes, path, where);
        return;
      case Outcome::file_appeared:
        break;  // locked like any file that stands there
    }
  }
  fail(RunError::permission_denied, path, EWOULDBLOCK, where);
}

}  // namespace vorella
