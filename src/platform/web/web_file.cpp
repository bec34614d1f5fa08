// The file service of the page: the same reading and replacing as on Linux, over the page's
// byte store instead of the folder.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "files/file.h"
#include "platform/web/web_storage.h"

namespace vorella {

namespace {

// The page's open files: the bytes each holds and how far it has been read.
struct OpenFile {
  bool in_use = false;
  std::string bytes;
  size_t read = 0;
};

std::array<OpenFile, 4>& open_files() {
  static std::array<OpenFile, 4> files;
  return files;
}

RunError run_error_for(StoreResult result, FileRoles roles) {
  switch (result) {
    case StoreResult::missing:
      return RunError::file_not_found;
    case StoreResult::full:
      return RunError::disk_full;
    case StoreResult::refused:
      return RunError::path_file_access;
    case StoreResult::done:
      break;
  }
  return roles.unlisted_open_refusal;
}

}  // namespace

InputFile::InputFile(const char* name, FileRoles roles, CodePlace where)
    : name_(name), where_(where) {
  std::string bytes;
  const StoreAnswer answer = read_page_file(name_, bytes);
  if (answer.result != StoreResult::done)
    raise_run_error(run_error_for(answer.result, roles), answer.reason, where);
  for (size_t handle = 0; handle < open_files().size(); ++handle) {
    OpenFile& file = open_files()[handle];
    if (file.in_use) continue;
    file = OpenFile{true, std::move(bytes), 0};
    descriptor_ = static_cast<int>(handle);
    return;
  }
  raise_run_error(RunError::too_many_files, name_ + ": no file handle free", where);
}

InputFile::~InputFile() {
  if (descriptor_ >= 0) open_files()[static_cast<size_t>(descriptor_)] = OpenFile{};
}

bool InputFile::refill() {
  OpenFile& file = open_files()[static_cast<size_t>(descriptor_)];
  const size_t got = std::min(buffer_.size(), file.bytes.size() - file.read);
  std::memcpy(buffer_.data(), file.bytes.data() + file.read, got);
  file.read += got;
  next_ = 0;
  end_ = got;
  return got > 0;
}

void replace_file(const char* name, std::string_view bytes, CodePlace where) {
  const StoreAnswer answer = write_page_file(name, bytes);
  if (answer.result != StoreResult::done)
    raise_run_error(run_error_for(answer.result, {RunError::path_file_access}), answer.reason,
                    where);
}

}  // namespace vorella
