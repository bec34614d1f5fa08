#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/posix/file_calls.h"
#include "files/posix/whole_file.h"

namespace vorella {

using namespace file_calls;

namespace {

// Larger than any picture of the screen's size.
constexpr WholeFileRules picture_rules{{RunError::path_file_access}, 1 << 20};

// The bytes written straight into the device or pipe that the path names, as the system
// follows its links (a link of the kernel's, as /dev/stdout on a pipe, names no path); false
// where it names none (any more), for the replacing write, which also reports a path it
// cannot follow. Opened without truncating, a file that took the name meanwhile is not changed.
bool wrote_into_device(const std::string& path, std::string_view bytes) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !is_device_or_pipe(info)) return false;
  UniqueDescriptor device(open_at(AT_FDCWD, path, O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!device.is_open()) fail(run_error_for_io(errno), path, errno, {});
  if (::fstat(device.get(), &info) != 0 || !is_device_or_pipe(info)) return false;
  if (!write_all_at(device.get(), bytes, -1) || !device.close_checked())
    fail(run_error_for_io(errno), path, errno, {});
  return true;
}

}  // namespace

bool write_output_file(const std::string& path, std::span<const uint8_t> bytes,
                       std::string& reason) {
  const std::string_view content{reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  try {
    if (!wrote_into_device(path, content)) write_whole_file(path, content, picture_rules);
    return true;
  } catch (const RunErrorRaised& error) {
    reason = error.detail;
    return false;
  }
}

}  // namespace vorella
