#include "program/program_end.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <functional>

#include "base/end_signal.h"
#include "device/graphics_screen.h"
#include "device/tone.h"
#include "show/star_cycle.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::row_text;
using testing::VirtualDevice;
using testing::write_file;

// "\n<message> in module VORELLA5 at address XXXX:XXXX\n", digits upper-case hexadecimal.
bool is_report(const std::string& output, const std::string& message) {
  const std::string start = "\n" + message + " in module VORELLA5 at address ";
  if (output.size() != start.size() + 10 || output.compare(0, start.size(), start) != 0)
    return false;
  for (size_t i = 0; i < 9; ++i) {
    const char c = output[start.size() + i];
    if (i == 4 ? c != ':'
               : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')))
      return false;
  }
  return output.back() == '\n';
}

TEST(ProgramEnd, NormalEndWritesNothing) {
  VirtualDevice device;
  EXPECT_EQ(run_program(*device, [] { end_program(); }), 0);
  EXPECT_EQ(device.platform.console.output, "");
  EXPECT_FALSE(device.platform.display_open);
}

TEST(ProgramEnd, ErrorReportText) {
  const std::string report = error_report(RunError::file_not_found, {0x1A2B, 0x0C});
  EXPECT_EQ(report, "\nFile not found in module VORELLA5 at address 1A2B:000C\n");
  EXPECT_EQ(error_report(RunError::path_file_access, {0, 0xFFFF}),
            "\nPath/File access error in module VORELLA5 at address 0000:FFFF\n");
}

TEST(ProgramEnd, ErrorStopRedirectedHasNoPrompt) {
  VirtualDevice device(false);
  const int status = run_program(*device, [] { raise_run_error(RunError::overflow); });
  EXPECT_EQ(status, 255);
  EXPECT_TRUE(is_report(device.platform.console.output, "Overflow"))
      << device.platform.console.output;
  // The same place in the code gives the same address.
  VirtualDevice again(false);
  run_program(*again, [] { raise_run_error(RunError::overflow); });
  EXPECT_NE(again.platform.console.output,
            device.platform.console.output);  // another line, another address
}

TEST(ProgramEnd, ErrorStopOnTheConsolePromptsOnScreen) {
  VirtualDevice device(true);
  device.platform.presses.push_back({KeyEvent::Kind::key, {'x', 0}});  // the prompt's key
  const int status = run_program(*device, [&] {
    open_graphics_screen(*device);
    raise_run_error(RunError::file_not_found);
  });
  EXPECT_EQ(status, 255);
  const std::string& output = device.platform.console.output;
  EXPECT_EQ(output.rfind("\nPress any key to return to system\n"),
            output.size() - std::string("\nPress any key to return to system\n").size());
  // The report on the screen at the cursor, the prompt below it after an empty line.
  EXPECT_EQ(row_text(device->screen, 2).substr(0, 35), "File not found in module VORELLA5 a");
  EXPECT_EQ(row_text(device->screen, 4), "Press any key to return to system");
  for (int y = 16; y < 32; ++y)
    for (int x = 0; x < 640; ++x) {
      const ColourIndex pixel = device->screen.at(x, y);
      ASSERT_TRUE(pixel == 0 || pixel == 15);  // the report in colour 15
    }
  EXPECT_FALSE(device.platform.display_open);
}

TEST(ProgramEnd, BreakStopWritesBreakAndEndsWithZero) {
  VirtualDevice device(false);
  device->keyboard.take({KeyEvent::Kind::ctrl_break});
  device->keyboard.queue.push({'x', 0});
  const int status = run_program(*device, [&] { sound_tone(*device, 700, 0.4f); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(device.platform.console.output, "*Break*");
  EXPECT_TRUE(device->keyboard.queue.empty());
}

TEST(ProgramEnd, NoDisplayReportsIllegalFunctionCall) {
  VirtualDevice device(true);
  device.platform.display_available = false;
  device.platform.display_failure = "no display: none here";
  const int status = run_program(*device, [&] { run_show(*device); });
  EXPECT_EQ(status, 255);
  EXPECT_EQ(device.platform.console.output.substr(0, 23), "\nIllegal function call ");
  ASSERT_EQ(device.platform.console.error_lines.size(), 1u);
  EXPECT_EQ(device.platform.console.error_lines[0], "vorella: no display: none here");
  EXPECT_EQ(device.platform.console.terminal_key_waits, 1);  // the prompt's key from the terminal
}

// The detail line begins with the name of the program that stopped, as its other error
// lines do.
TEST(ProgramEnd, ErrorLineNamesTheProgram) {
  for (const std::string_view name : {show_program_name, std::string_view("vorella-render")}) {
    VirtualPlatform platform;
    FolderFiles files;  // never read: the error is raised as if by a read
    auto device = std::make_unique<Device>(platform, platform.console, files, name);
    run_program(*device, [] { raise_run_error(RunError::file_not_found, "VORELLA.INI: gone"); });
    ASSERT_EQ(platform.console.error_lines.size(), 1u);
    EXPECT_EQ(platform.console.error_lines[0], std::string(name) + ": VORELLA.INI: gone");
  }
}

TEST(ProgramEnd, MissingSettingsAfterTheWholeTitle) {
  VirtualDevice device(false);  // in an empty folder of its own
  bool star_drawn = false;
  device.platform.on_service = [&](const Screen&, ServiceReason reason) {
    star_drawn |= reason == ServiceReason::key_poll;
  };
  const int status = run_program(*device, [&] { run_show(*device); });
  EXPECT_EQ(status, 255);
  EXPECT_EQ(device.platform.console.output.substr(0, 16), "\nFile not found ");
  EXPECT_FALSE(star_drawn);
  // The title's wait read the clock for its whole two seconds (one reading a hundredth).
  EXPECT_GE(device.platform.clock_readings, 201);
  EXPECT_EQ(device->screen.palette[0], (PaletteEntry{0, 0, 24}));  // still the title's blue
  EXPECT_TRUE(testing::drawn_pixels(device->screen).empty());
}

// The prompt's key comes from the window on the graphics screen; a lone modifier, and a key
// typed before the prompt, does not end its wait.
TEST(ProgramEnd, PromptEndsOnAQueuedKeyOnly) {
  using Kind = KeyEvent::Kind;
  VirtualDevice device(true);
  device.platform.presses = {
      {Kind::press_only, {}}, {Kind::press_only, {}}, {Kind::key, {'a', 0}}, {Kind::key, {'b', 0}}};
  const int status = run_program(*device, [&] {
    open_graphics_screen(*device);
    device->keyboard.take({Kind::key, {'t', 0}});  // typed ahead
    raise_run_error(RunError::file_not_found);
  });
  EXPECT_EQ(status, 255);
  ASSERT_EQ(device.platform.presses.size(), 1u);  // both modifiers and a went to the prompt
  EXPECT_EQ(device.platform.presses.front().key.character, 'b');
  EXPECT_TRUE(device->keyboard.queue.empty());
}

// The virtual platform ends the run at a key wait that it has no press for: the window closed.
TEST(ProgramEnd, WindowClosedAtThePromptKeepsTheStatus) {
  struct Case {
    std::string name;
    std::function<void(Device&)> stop;
    int status;
  };
  const Case cases[] = {
      {"error stop", [](Device&) { raise_run_error(RunError::file_not_found); }, 255},
      {"break stop",
       [](Device& device) {
         device.keyboard.take({KeyEvent::Kind::ctrl_break});
         sound_tone(device, 700, 0.4f);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualDevice device(true);
    device.platform.key_waits_left = 0;
    const int status = run_program(*device, [&] {
      open_graphics_screen(*device);
      c.stop(*device);
    });
    EXPECT_EQ(status, c.status);
    EXPECT_NE(device.platform.console.output.find(return_prompt), std::string::npos);
    EXPECT_FALSE(device.platform.display_open);
  }
}

// An end signal at the prompt ends the program as a signal does anywhere else.
TEST(ProgramEnd, EndSignalAtThePromptGivesItsOwnStatus) {
  VirtualDevice device(true);
  device.platform.on_service = [](const Screen&, ServiceReason reason) {
    if (reason != ServiceReason::key_read) return;
    record_end_signal(SIGTERM);
    end_if_signalled();
  };
  const int status = run_program(*device, [&] {
    open_graphics_screen(*device);
    raise_run_error(RunError::file_not_found);
  });
  record_end_signal(0);
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_NE(device.platform.console.output.find("File not found"), std::string::npos);
}

}  // namespace
}  // namespace vorella
