#include "platform/web/web_storage.h"

#include <emscripten.h>

#include <array>
#include <cstdlib>
#include <map>

namespace vorella {

namespace {

// Answers of the storage calls below; any other is a refusal (2).
constexpr int stored = 0;
constexpr int absent = 1;
constexpr int no_room = 3;

// localStorage holds text: the bytes are its UTF-8 form, so that the ASCII line the writer
// writes is stored and read back byte for byte, and a value typed into the browser's tools
// reads as a text editor would have saved it.
// JavaScript inside, kept as written:
// clang-format off
EM_JS(int, storage_read, (const char* key, char** bytes, int* length, char* reason, int size), {
  try {
    const value = window.localStorage.getItem(UTF8ToString(key));
    if (value === null) return 1;
    const encoded = new TextEncoder().encode(value);
    const copy = _malloc(encoded.length + 1);
    HEAPU8.set(encoded, copy);
    HEAP32[bytes >> 2] = copy;
    HEAP32[length >> 2] = encoded.length;
    return 0;
  } catch (error) {
    stringToUTF8(String(error && error.name || error), reason, size);
    return 2;
  }
});

EM_JS(int, storage_write, (const char* key, const char* bytes, int length, char* reason, int size),
      {
        try {
          const text = new TextDecoder().decode(HEAPU8.slice(bytes, bytes + length));
          window.localStorage.setItem(UTF8ToString(key), text);
          return 0;
        } catch (error) {
          stringToUTF8(String(error && error.name || error), reason, size);
          const full = error && (error.name === 'QuotaExceededError' || error.code === 22);
          return full ? 3 : 2;
        }
      });

EM_JS(int, storage_has, (const char* key), {
  try {
    return window.localStorage.getItem(UTF8ToString(key)) === null ? 0 : 1;
  } catch (error) {
    return -1;
  }
});
// clang-format on

constexpr std::string_view key_prefix = "vorella/";
constexpr std::string_view settings_name = "VORELLA.INI";
constexpr std::string_view read_me_name = "READVRL.TXT";

struct MemoryFiles {
  bool in_use = false;
  std::map<std::string, std::string, std::less<>> files;
};

MemoryFiles& memory_files() {
  static MemoryFiles memory;
  return memory;
}

std::string storage_key(std::string_view name) {
  return std::string(key_prefix) + std::string(name);
}

StoreAnswer refusal(StoreResult result, std::string_view name, std::string_view why) {
  return {result, std::string(name) + ": " + std::string(why)};
}

}  // namespace

StoreAnswer read_page_file(std::string_view name, std::string& bytes) {
  if (name == read_me_name) {
    bytes = built_in_read_me;
    return {};
  }
  if (memory_files().in_use) {
    const auto found = memory_files().files.find(name);
    if (found == memory_files().files.end())
      return refusal(StoreResult::missing, name, "not among the page's files");
    bytes = found->second;
    return {};
  }
  char* copy = nullptr;
  int length = 0;
  std::array<char, 128> reason{};
  const int answer =
      storage_read(storage_key(name).c_str(), &copy, &length, reason.data(), reason.size());
  if (answer == absent) return refusal(StoreResult::missing, name, "not in the browser's storage");
  if (answer != stored)
    return refusal(StoreResult::refused, name,
                   std::string("the browser refuses its storage (") + reason.data() + ")");
  bytes.assign(copy, static_cast<size_t>(length));
  std::free(copy);
  return {};
}

StoreAnswer write_page_file(std::string_view name, std::string_view bytes) {
  if (name == read_me_name)
    return refusal(StoreResult::refused, name, "built into the page, read only");
  if (memory_files().in_use) {
    memory_files().files.insert_or_assign(std::string(name), std::string(bytes));
    return {};
  }
  std::array<char, 128> reason{};
  const std::string data(bytes);
  const int answer = storage_write(storage_key(name).c_str(), data.data(),
                                   static_cast<int>(data.size()), reason.data(), reason.size());
  if (answer == stored) return {};
  if (answer == no_room)
    return refusal(StoreResult::full, name,
                   std::string("no room left in the browser's storage (") + reason.data() + ")");
  return refusal(StoreResult::refused, name,
                 std::string("the browser refuses its storage (") + reason.data() + ")");
}

StoreAnswer seed_page_settings() {
  // Where storage is refused the key reads as refused too, and the start-up reports it.
  if (storage_has(storage_key(settings_name).c_str()) != 0) return {};
  return write_page_file(settings_name, built_in_settings);
}

StorageTrouble storage_trouble_of(StoreResult result) {
  switch (result) {
    case StoreResult::full:
      return StorageTrouble::full;
    case StoreResult::refused:
      return StorageTrouble::refused;
    case StoreResult::done:
    case StoreResult::missing:
      break;
  }
  return StorageTrouble::none;
}

bool page_settings_stored() {
  return !memory_files().in_use && storage_has(storage_key(settings_name).c_str()) == 1;
}

StoreAnswer restore_default_settings() {
  return write_page_file(settings_name, built_in_settings);
}

// The end screen's button that puts the default colour back: what stood in the way, as a
// StorageTrouble (none when it is stored).
extern "C" EMSCRIPTEN_KEEPALIVE int vorella_web_default_settings() {
  return static_cast<int>(storage_trouble_of(restore_default_settings().result));
}

void keep_page_files_in_memory() {
  memory_files().in_use = true;
  memory_files().files.insert_or_assign(std::string(settings_name), std::string(built_in_settings));
}

}  // namespace vorella
