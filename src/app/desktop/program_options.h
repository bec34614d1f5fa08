#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorella {

// What the command line asks for. The options only say where the picture goes (the options
// that the xscreensaver daemon and its settings pass to every screensaver); the show itself
// is the same with any of them.
struct ProgramOptions {
  enum class Action { run_show, show_help, show_version, refuse };
  Action action = Action::run_show;
  // The X window to draw into instead of a window of the show's own.
  std::optional<uint32_t> window_id;
  // For refuse: what was wrong, in a few words.
  std::string problem;
};

inline constexpr std::string_view program_usage =
    "usage: vorella [--root] [--window-id ID] [--help] [--version]";

// Reads the arguments after the program name. The window id comes from --window-id, or else
// from the screensaver daemon's variable XSCREENSAVER_WINDOW (null when it is not set); a
// variable that holds no window id is passed over, as if it were not set.
ProgramOptions parse_program_options(const std::vector<std::string_view>& arguments,
                                     const char* screensaver_window);

// A window id as X programs write it: decimal, or hexadecimal after 0x; 32 bits at most.
std::optional<uint32_t> parse_window_id(std::string_view text);

std::string program_help_text();

}  // namespace vorella
