#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "base/code_place.h"
#include "files/posix/file_calls.h"

namespace vorella::file_calls {

// A new file in the folder of the file it is to replace, written whole before it takes that
// file's name. Nameless while it is written where the file system has such files, so that a
// process killed meanwhile leaves nothing; otherwise, and for the instant between being linked
// into the folder and the rename, it bears the temporary name `.NAME.vorella-save`: one that
// no user picks, and the same every time, so that the one a killed save left is found again.
// While it has a name it holds its lock and the end signals wait. A save that stops before the
// rename removes the name before it lets the lock go: another save may take it up at once.
class TemporaryFile {
 public:
  // largest_bytes: larger than any file written this way; a temporary name that holds more
  // is the user's, never removed.
  TemporaryFile(int folder, const std::string& replaced, off_t largest_bytes);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Makes the file, nameless or named; false with errno where it cannot be made (EOPNOTSUPP
  // for a nameless one where the file system has none, EEXIST where another save has just
  // made the replaced file). Raises a run error for a name that something else stands in.
  bool create(bool nameless, const std::string& name, CodePlace where);
  int descriptor() const { return file_.get(); }
  // Gives a nameless file its temporary name; false (errno set) where it cannot be linked at
  // all: no /proc and a system that links by descriptor only for privileged processes.
  bool give_name(CodePlace where);
  // The rename over the replaced name, and the folder on the disk; false with errno.
  bool take_its_place();

 private:
  bool create_unnamed();
  bool create_named(const std::string& name, CodePlace where);
  void clear_abandoned(CodePlace where);

  int folder_;
  std::string replaced_;
  std::string temporary_;
  off_t largest_bytes_;
  UniqueDescriptor file_;
  bool named_ = false;
  // Last, so that it goes first: the name is gone before an end signal acts.
  std::optional<EndSignalsHeld> held_;
};

}  // namespace vorella::file_calls
