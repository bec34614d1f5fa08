#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "files/file.h"

namespace vorella {

// The files of one folder, named by their bare names: the program's are in the folder it runs
// in; a test names a folder of its own.
class FolderFiles final : public Files {
 public:
  // The current folder; error reports name the files by their bare names.
  FolderFiles() = default;
  explicit FolderFiles(std::string folder) : folder_(std::move(folder)) {}

 private:
  std::unique_ptr<InputFile> open_input_at(const char* name, FileRoles roles,
                                           CodePlace where) override;
  void replace_at(const char* name, std::string_view bytes, CodePlace where) override;
  std::string path_of(const char* name) const;

  std::string folder_;
};

}  // namespace vorella
