#include "files/posix/folder_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/end_signal.h"
#include "files/posix/file_calls.h"
#include "files/posix/whole_file.h"

namespace vorella {

using namespace file_calls;

namespace {

// Only regular files; larger than any line a save writes.
constexpr WholeFileRules save_rules{{RunError::path_file_access}, 256};

class FolderInputFile final : public InputFile {
 public:
  FolderInputFile(std::string path, FileRoles roles, CodePlace where)
      : path_(std::move(path)), where_(where) {
    // Looked at before it is opened: opening a FIFO or a device can block or have effects.
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0)
      fail(run_error_for_open(errno, roles), path_, errno, where);
    refuse_unless_regular(info, path_, where);
    // Without blocking, should it have been swapped for a FIFO meanwhile.
    file_.reset(open_at(AT_FDCWD, path_, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file_.is_open()) fail(run_error_for_open(errno, roles), path_, errno, where);
    if (::fstat(file_.get(), &info) != 0) fail(run_error_for_io(errno), path_, errno, where);
    refuse_unless_regular(info, path_, where);
    if (!lock_file(file_.get(), LOCK_SH))
      fail(run_error_for_open(errno, roles), path_, errno, where);
  }

 private:
  size_t read_next(std::span<uint8_t> buffer) override {
    // One look at the end signals per block: a reader that drops bytes stays within reach of
    // them however long the file.
    end_if_signalled();
    const ssize_t got = read_some(file_.get(), buffer.data(), buffer.size());
    if (got < 0) fail(run_error_for_io(errno), path_, errno, where_);
    return static_cast<size_t>(got);
  }

  std::string path_;
  CodePlace where_;
  UniqueDescriptor file_;
};

}  // namespace

std::unique_ptr<InputFile> FolderFiles::open_input_at(const char* name, FileRoles roles,
                                                      CodePlace where) {
  return std::make_unique<FolderInputFile>(path_of(name), roles, where);
}

void FolderFiles::replace_at(const char* name, std::string_view bytes, CodePlace where) {
  write_whole_file(path_of(name), bytes, save_rules, where);
}

std::string FolderFiles::path_of(const char* name) const {
  return folder_.empty() ? std::string(name) : folder_ + "/" + name;
}

}  // namespace vorella
