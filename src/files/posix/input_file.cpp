#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/end_signal.h"
#include "files/file.h"
#include "files/posix/file_calls.h"

namespace vorella {

using namespace file_calls;

InputFile::InputFile(const char* name, FileRoles roles, CodePlace where)
    : name_(name), where_(where) {
  // Looked at before it is opened: opening a FIFO or a device can block or have effects.
  struct stat info {};
  if (::stat(name, &info) != 0) fail(run_error_for_open(errno, roles), name_, errno, where);
  refuse_unless_regular(info, name_, where);
  // Without blocking, should it have been swapped for a FIFO meanwhile.
  UniqueDescriptor file(open_at(AT_FDCWD, name_, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.is_open()) fail(run_error_for_open(errno, roles), name_, errno, where);
  if (::fstat(file.get(), &info) != 0) fail(run_error_for_io(errno), name_, errno, where);
  refuse_unless_regular(info, name_, where);
  if (!lock_file(file.get(), LOCK_SH)) fail(run_error_for_open(errno, roles), name_, errno, where);
  descriptor_ = file.release();
}

InputFile::~InputFile() {
  UniqueDescriptor closed(descriptor_);
}

bool InputFile::refill() {
  // One look at the end signals per block: a reader that drops bytes stays within reach of
  // them however long the file.
  end_if_signalled();
  const ssize_t got = read_some(descriptor_, buffer_.data(), buffer_.size());
  if (got < 0) fail(run_error_for_io(errno), name_, errno, where_);
  next_ = 0;
  end_ = static_cast<size_t>(got);
  return got > 0;
}

}  // namespace vorella
