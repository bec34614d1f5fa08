// What can be told about a write before it is made.
#include "file_refusal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/posix/file_calls.h"

namespace vorella {

using namespace file_calls;

std::optional<std::string> folder_refusal(const std::string& folder) {
  if (folder.empty()) return std::string("the folder name is empty");
  UniqueDescriptor probe(open_at(AT_FDCWD, folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (probe.is_open()) return std::nullopt;
  if (errno == EISDIR || errno == EINVAL || errno == EOPNOTSUPP) {
    // A file system without nameless files: a named one, removed before an end signal acts.
    const EndSignalsHeld held;
    std::string pattern = folder + "/.vorella-probe.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    probe.reset(::mkostemp(name.data(), O_CLOEXEC));
    if (probe.is_open()) {
      ::unlink(name.data());
      return std::nullopt;
    }
  }
  return std::string("no file can be made there: ") + std::strerror(errno);
}

std::optional<std::string> output_refusal(const std::string& path) {
  if (path.empty()) return std::string("the file name is empty");
  // A device or pipe as the system reaches it is written into, also through a link of the
  // kernel's that names no path (/dev/stdout on a pipe: pipe:[N]).
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISSOCK(info.st_mode)) return std::string("a socket, which takes no file");
    if (is_device_or_pipe(info)) {
      if (::access(path.c_str(), W_OK) != 0) return std::string(std::strerror(errno));
      return std::nullopt;
    }
  }
  const std::optional<Place> place = follow_links(path);
  if (!place) return std::string(std::strerror(errno));
  const std::string target = place->folder + "/" + place->base;
  // Through links, what is refused is the place they lead to.
  const std::string led_to = ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)
                                 ? "it leads to " + target + ": "
                                 : std::string();
  if (::stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return led_to + std::strerror(EISDIR);
    if ((info.st_mode & 0222) == 0) return led_to + std::strerror(EACCES);  // read-only
    if (::access(target.c_str(), W_OK) != 0) return led_to + std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return led_to + "not a regular file";
  }
  if (auto refusal = folder_refusal(place->folder)) {
    const std::string unmade = "no file can be made there";
    if (refusal->rfind(unmade, 0) == 0)
      refusal->replace(0, unmade.size(), "no file can be made in " + place->folder);
    return led_to + *refusal;
  }
  return std::nullopt;
}

}  // namespace vorella
