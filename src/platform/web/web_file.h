#pragma once

#include <memory>
#include <string_view>

#include "files/file.h"

namespace vorella {

// The page's files: the same reading and replacing as on Linux, over the page's byte store
// (web_storage.h) instead of a folder, with at most `handles` files open at once.
class WebFiles final : public Files {
 public:
  static constexpr int handles = 4;

 private:
  std::unique_ptr<InputFile> open_input_at(const char* name, FileRoles roles,
                                           CodePlace where) override;
  void replace_at(const char* name, std::string_view bytes, CodePlace where) override;

  int open_ = 0;
};

}  // namespace vorella
