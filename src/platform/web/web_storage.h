#pragma once

#include <string>
#include <string_view>

namespace vorella {

// Where the page keeps its files by bare name: the settings in the browser's localStorage as
// the very bytes written, the read-me built into the program. A render keeps its files in
// memory instead, starting from the built-in defaults, so that it never touches the user's.
enum class StoreResult { done, missing, refused, full };

struct StoreAnswer {
  StoreResult result = StoreResult::done;
  std::string reason;  // plain words for the console when not done
};

// What the browser's storage last refused the page, for the end screen to say what the visitor
// can do (the values are the page's own).
enum class StorageTrouble { none = 0, full = 1, refused = 2 };

StoreAnswer read_page_file(std::string_view name, std::string& bytes);
StoreAnswer write_page_file(std::string_view name, std::string_view bytes);

// The settings from data/ the first time the page runs in this browser: what the storage
// answered (done when they were there already).
StoreAnswer seed_page_settings();
// What an answer tells of the browser's storage: none where it took the call or simply has no
// such file.
StorageTrouble storage_trouble_of(StoreResult result);
// Whether the browser holds saved settings that it lets the page read.
bool page_settings_stored();
// Puts the built-in settings back in place of the saved ones: only ever on the visitor's word.
StoreAnswer restore_default_settings();
// From now on files live in memory only, seeded from the built-in defaults.
void keep_page_files_in_memory();

// The files built in from data/ at build time.
extern const std::string_view built_in_settings;
extern const std::string_view built_in_read_me;

}  // namespace vorella
