/*
 * Opens a file and refills a fixed buffer whenever get() has used it up, until the end or the
 * first read error.
 */
#include "streamed_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "files/posix/file_calls.h"

namespace vorella {

using namespace file_calls;

std::unique_ptr<StreamedFile> StreamedFile::open(const std::string& path, std::string& reason) {
  UniqueDescriptor file(open_at(AT_FDCWD, path, O_RDONLY | O_CLOEXEC));
  struct stat status {};
  int error_number = 0;
  // fstat runs only after a successful open, so errno belongs to the call that failed. Folders
  // need their own test because opening one read-only succeeds.
  if (!file.is_open() || ::fstat(file.get(), &status) != 0)
    error_number = errno;
  else if (S_ISDIR(status.st_mode))
    error_number = EISDIR;
  if (error_number != 0) {
    reason = path + ": " + std::strerror(error_number);
    return nullptr;
  }
  return std::unique_ptr<StreamedFile>(new StreamedFile(path, file.release()));
}

StreamedFile::~StreamedFile() {
  UniqueDescriptor closed(descriptor_);
}

bool StreamedFile::refill() {
  // The first error is final: later calls return false without reading again, so its reason is
  // kept.
  if (!read_error_.empty()) return false;
  const ssize_t count = read_some(descriptor_, buffer_.data(), buffer_.size());
  if (count < 0) read_error_ = path_ + ": " + std::strerror(errno);
  if (count <= 0) return false;
  next_ = 0;
  end_ = static_cast<size_t>(count);
  return true;
}

}  // namespace vorella
