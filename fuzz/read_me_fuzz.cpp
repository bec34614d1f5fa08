// Any bytes as READVRL.TXT, paged onto the virtual device's screen as the viewer does.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/run_error.h"
#include "device/device.h"
#include "files/posix/folder_files.h"
#include "platform/virtual/virtual_platform.h"
#include "screens/read_me_pages.h"
#include "support/memory_source.h"

using namespace vorella;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VirtualPlatform platform;
  static FolderFiles files;
  static std::unique_ptr<Device> device = [] {
    platform.console.input_is_console = true;
    auto made = std::make_unique<Device>(platform, platform.console, files);
    reset_screen(made->screen);
    set_text_colour(*made, 1);
    return made;
  }();
  clear_screen(device->screen);
  MemorySource source{{reinterpret_cast<const char*>(data), size}};
  ReadMeReader<MemorySource> reader(source);
  std::array<std::string, 101> line_table;
  try {
    show_read_me_pages(*device, reader, line_table);
  } catch (const RunErrorRaised& error) {
    if (error.code != RunError::illegal_function_call) __builtin_trap();  // a line too long
  }
  // The cursor never leaves the grid, and the prompt row is never scrolled into.
  if (device->screen.cursor_row < 1 || device->screen.cursor_row > 30 ||
      device->screen.cursor_col < 1 || device->screen.cursor_col > 81)
    __builtin_trap();
  return 0;
}
