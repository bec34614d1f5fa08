#include "output_file.h"

#include "device/files/posix/whole_file.h"

namespace vorella {

namespace {

// Pictures go into devices and pipes too; larger than any picture of the screen's size.
constexpr WholeFileRules picture_rules{{RunError::path_file_access}, true, 1 << 20};

}  // namespace

std::optional<std::string> output_refusal(const std::string& path) {
  return whole_file_refusal(path, picture_rules);
}

bool write_output_file(const std::string& path, std::span<const uint8_t> bytes,
                       std::string& reason) {
  try {
    write_whole_file(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                     picture_rules);
    return true;
  } catch (const RunErrorRaised& error) {
    reason = error.detail;
    return false;
  }
}

}  // namespace vorella
