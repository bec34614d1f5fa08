#pragma once

#include <memory>
#include <string_view>

#include "files/file.h"
#include "platform/web/web_storage.h"

namespace vorella {

// The page's files: the same reading and replacing as on Linux, over the page's byte store
// (web_storage.h) instead of a folder, with at most `handles` files open at once.
class WebFiles final : public Files {
 public:
  static constexpr int handles = 4;

  // seed: what the storage answered when the page put the default settings there; a file
  // missing after a refused seed says why.
  explicit WebFiles(StoreAnswer seed = {});
  // What the browser's storage last refused, for the end screen to say what the visitor can do.
  StorageTrouble storage_trouble() const { return trouble_; }

 private:
  std::unique_ptr<InputFile> open_input_at(const char* name, FileRoles roles,
                                           CodePlace where) override;
  void replace_at(const char* name, std::string_view bytes, CodePlace where) override;

  void note(const StoreAnswer& answer);

  int open_ = 0;
  StoreAnswer seed_;
  StorageTrouble trouble_ = StorageTrouble::none;
};

}  // namespace vorella
