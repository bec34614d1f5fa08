#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/run_error.h"
#include "device/device.h"
#include "files/posix/folder_files.h"
#include "platform/virtual/virtual_platform.h"

namespace vorella::testing {

// A folder of its own for a test, removed with all it holds.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorella-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of the named file in the folder.
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A device on the virtual platform, heap-held because the picture is large, with its files in
// the test's folder, or in an empty one of its own.
struct VirtualDevice {
  std::optional<TempFolder> own_folder;
  VirtualPlatform platform;
  FolderFiles files;
  std::unique_ptr<Device> device;

  explicit VirtualDevice(bool console = false)
      : own_folder(std::in_place), files(own_folder->path().string()) {
    make(console);
  }
  explicit VirtualDevice(const TempFolder& folder, bool console = false)
      : files(folder.path().string()) {
    make(console);
  }
  Device& operator*() { return *device; }
  Device* operator->() { return device.get(); }
  void open() {
    reset_screen(device->screen);
    device->screen.is_open = true;
  }

 private:
  void make(bool console) {
    platform.console.input_is_console = console;
    platform.console.output_is_console = console;
    device = std::make_unique<Device>(platform, platform.console, files);
  }
};

using Pixel = std::pair<int, int>;

// Every pixel that is not colour 0.
inline std::set<Pixel> drawn_pixels(const Screen& screen) {
  std::set<Pixel> pixels;
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      if (screen.at(x, y) != 0) pixels.insert({x, y});
  return pixels;
}

// The error code that a call raises, or nothing.
template <class Call>
std::optional<RunError> error_of(Call&& call) {
  try {
    call();
  } catch (const RunErrorRaised& error) {
    return error.code;
  }
  return std::nullopt;
}

// A byte reader over the given bytes.
inline ByteReader bytes_of(std::string bytes) {
  return [bytes = std::move(bytes), next = size_t{0}]() mutable -> int {
    return next < bytes.size() ? static_cast<uint8_t>(bytes[next++]) : -1;
  };
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vorella::testing

#include "machine/font_8x16.h"

namespace vorella::testing {

// The characters that a text row shows, read back through the font; '?' for a cell that
// shows no printable ASCII glyph. Trailing blanks are dropped.
inline std::string row_text(const Screen& screen, int row) {
  std::string text;
  for (int col = 1; col <= 80; ++col) {
    char shown = '?';
    for (int code = 32; code < 127; ++code) {
      const Glyph& glyph = font_8x16[static_cast<size_t>(code)];
      bool match = true;
      for (int y = 0; y < 16 && match; ++y)
        for (int x = 0; x < 8 && match; ++x) {
          const bool on = ((glyph[static_cast<size_t>(y)] << x) & 0x80) != 0;
          const ColourIndex pixel = screen.at((col - 1) * 8 + x, (row - 1) * 16 + y);
          match = on ? pixel != 0 : pixel == 0;
        }
      if (match) {
        shown = static_cast<char>(code);
        break;
      }
    }
    text.push_back(shown);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace vorella::testing
