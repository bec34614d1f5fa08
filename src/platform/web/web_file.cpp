/*
 * Opens and replaces files in the page's store, turning a failed answer into a run error. An
 * opened file owns a full copy of its bytes, so later reads don't go back to the store. It also
 * counts itself in the open_ of its WebFiles, which must therefore outlive it.
 */
#include "platform/web/web_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/web/web_storage.h"

namespace vorella {

namespace {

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
  // Both callers rule out done before they ask, so this serves a result outside the cases above.
  return roles.unlisted_open_refusal;
}

// A file's bytes, read whole from the store when it opens; it holds one of the page's handles
// while it is open.
class WebInputFile final : public InputFile {
 public:
  WebInputFile(std::string bytes, int& open) : bytes_(std::move(bytes)), open_(open) { ++open_; }
  ~WebInputFile() override { --open_; }

 private:
  size_t read_next(std::span<uint8_t> buffer) override {
    // Gives what is left when the buffer is larger: 10 bytes with 8 read give 2, then 0 at the
    // end.
    const size_t got = std::min(buffer.size(), bytes_.size() - read_);
    std::memcpy(buffer.data(), bytes_.data() + read_, got);
    read_ += got;
    return got;
  }

  std::string bytes_;
  size_t read_ = 0;
  int& open_;
};

}  // namespace

std::unique_ptr<InputFile> WebFiles::open_input_at(const char* name, FileRoles roles,
                                                   CodePlace where) {
  std::string bytes;
  const StoreAnswer answer = read_page_file(name, bytes);
  if (answer.result != StoreResult::done)
    raise_run_error(run_error_for(answer.result, roles), answer.reason, where);
  // Checked after the store's answer, so a missing file is reported as missing even with all 4
  // handles taken.
  if (open_ >= handles)
    raise_run_error(RunError::too_many_files, std::string(name) + ": no file handle free", where);
  return std::make_unique<WebInputFile>(std::move(bytes), open_);
}

void WebFiles::replace_at(const char* name, std::string_view bytes, CodePlace where) {
  const StoreAnswer answer = write_page_file(name, bytes);
  if (answer.result != StoreResult::done)
    raise_run_error(run_error_for(answer.result, {RunError::path_file_access}), answer.reason,
                    where);
}

}  // namespace vorella
