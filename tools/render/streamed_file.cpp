/*
 * Opens a file for reading and refills a buffer from it on demand, keeping the first read error.
 */
#include "streamed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorella {

std::unique_ptr<StreamedFile> StreamedFile::open(const std::string& path, std::string& reason) {
  int descriptor;
  do descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    reason = path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat status {};
  // A folder opens read-only without an error, so it is refused here. The reason is built before
  // close, which may change errno.
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    reason = path + ": " + std::strerror(S_ISDIR(status.st_mode) ? EISDIR : errno);
    ::close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<StreamedFile>(new StreamedFile(path, descriptor));
}

StreamedFile::~StreamedFile() {
  ::close(descriptor_);
}

bool StreamedFile::refill() {
  // A read error is final: later calls fail without reading again.
  if (descriptor_ < 0 || !read_error_.empty()) return false;
  for (;;) {
    const ssize_t count = ::read(descriptor_, buffer_.data(), buffer_.size());
    // A short read is no end; end_ marks how much of the buffer counts.
    if (count > 0) {
      next_ = 0;
      end_ = static_cast<size_t>(count);
      return true;
    }
    // At the end of the file read_error_ stays empty, which tells it from a failure.
    if (count == 0) return false;
    if (errno == EINTR) continue;
    read_error_ = path_ + ": " + std::strerror(errno);
    return false;
  }
}

}  // namespace vorella
