#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorella {

namespace {

std::string described(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link is written through: the file that replaces it goes beside its target.
std::string target_of(const std::string& path) {
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

bool write_all(int descriptor, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return true;
}

bool is_direct(const struct stat& status) {
  return S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

// A temporary file in the folder, named after the file it stands for; -1 with errno set.
int make_temporary(const std::string& folder, const std::string& name, std::string& temporary) {
  std::string pattern = folder + "/." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int descriptor = mkostemp(buffer.data(), O_CLOEXEC);
  temporary.assign(buffer.data());
  return descriptor;
}

mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::optional<std::string> folder_refusal(const std::string& folder) {
  if (folder.empty()) return std::string("the folder name is empty");
  std::string temporary;
  const int descriptor = make_temporary(folder, "vorella-probe", temporary);
  if (descriptor < 0) return std::string("no file can be made there: ") + std::strerror(errno);
  ::close(descriptor);
  ::unlink(temporary.c_str());
  return std::nullopt;
}

std::optional<std::string> output_refusal(const std::string& path) {
  if (path.empty()) return std::string("the file name is empty");
  const std::string target = target_of(path);
  struct stat status {};
  if (stat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return std::string(std::strerror(EISDIR));
    if (access(target.c_str(), W_OK) != 0) return std::string(std::strerror(errno));
    if (is_direct(status)) return std::nullopt;
  }
  const std::string folder = folder_of(target);
  if (auto refusal = folder_refusal(folder)) {
    if (refusal->rfind("no file can be made there", 0) == 0)
      refusal->replace(0, 25, "no file can be made in " + folder);
    return refusal;
  }
  return std::nullopt;
}

bool write_whole_file(const std::string& path, std::span<const uint8_t> bytes,
                      std::string& reason) {
  const std::string target = target_of(path);
  struct stat status {};
  const bool exists = stat(target.c_str(), &status) == 0;
  if (exists && is_direct(status)) {
    int descriptor;
    do descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
      reason = described(path, errno);
      return false;
    }
    const bool written = write_all(descriptor, bytes);
    const int write_error = errno;
    if (::close(descriptor) != 0 && written) {
      reason = described(path, errno);
      return false;
    }
    if (!written) reason = described(path, write_error);
    return written;
  }
  if (exists && S_ISDIR(status.st_mode)) {
    reason = described(path, EISDIR);
    return false;
  }
  std::string temporary;
  const int descriptor = make_temporary(folder_of(target), name_of(target), temporary);
  if (descriptor < 0) {
    reason = described(path, errno);
    return false;
  }
  const mode_t mode = exists ? (status.st_mode & 07777) : new_file_mode();
  bool whole = fchmod(descriptor, mode) == 0 && write_all(descriptor, bytes);
  int error_number = errno;
  if (::close(descriptor) != 0 && whole) {
    whole = false;
    error_number = errno;
  }
  if (whole && ::rename(temporary.c_str(), target.c_str()) != 0) {
    whole = false;
    error_number = errno;
  }
  if (!whole) {
    ::unlink(temporary.c_str());
    reason = described(path, error_number);
  }
  return whole;
}

}  // namespace vorella
