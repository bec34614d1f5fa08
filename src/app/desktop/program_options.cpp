/*
 * Turns the command line into one ProgramOptions value, reading from left to right. Help, version
 * and the first bad argument return at once, so whatever follows them is not looked at. Ids from
 * the command line and from the daemon's variable go through the same parser, but only a bad one
 * on the command line is refused.
 */
#include "app/desktop/program_options.h"

#include <cctype>
#include <utility>

namespace vorella {

namespace {

// Both spellings that X programs take: -root and --root.
bool is_option(std::string_view argument, std::string_view name) {
  // Two dashes are tested first because "--root" also starts with one. Just one prefix is removed,
  // so "---root" matches nothing.
  if (argument.starts_with("--"))
    argument.remove_prefix(2);
  else if (argument.starts_with("-"))
    argument.remove_prefix(1);
  else
    return false;
  return argument == name;
}

// Starts from fresh options, so a window id read earlier is dropped.
ProgramOptions refused(std::string problem) {
  ProgramOptions options;
  options.action = ProgramOptions::Action::refuse;
  options.problem = std::move(problem);
  return options;
}

}  // namespace

std::optional<uint32_t> parse_window_id(std::string_view text) {
  uint32_t base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  // Catches a bare "0x" too. Ten digits are enough for 4294967295, and even ten hexadecimal ones
  // stay below 2^40, so the 64-bit value cannot overflow before the range check after the loop.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (const char character : text) {
    // The character functions are undefined for negative values, which a plain char may hold.
    const auto c = static_cast<unsigned char>(character);
    uint32_t digit = 0;
    if (std::isdigit(c) != 0)
      digit = c - '0';
    else if (base == 16 && std::isxdigit(c) != 0)
      digit = std::tolower(c) - 'a' + 10;
    else
      return std::nullopt;
    // For "0x1F" the value goes from 1 to 1 * 16 + 15 = 31.
    value = value * base + digit;
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

ProgramOptions parse_program_options(const std::vector<std::string_view>& arguments,
                                     const char* screensaver_window) {
  ProgramOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (is_option(argument, "help") || argument == "-h") {
      options.action = ProgramOptions::Action::show_help;
      return options;
    }
    if (is_option(argument, "version")) {
      options.action = ProgramOptions::Action::show_version;
      return options;
    }
    // Accepted without effect, since it asks for the default.
    if (is_option(argument, "root")) continue;
    std::optional<std::string_view> value;
    if (is_option(argument, "window-id")) {
      if (i + 1 == arguments.size())
        return refused("option '" + std::string(argument) + "' needs a window id");
      // Takes the next argument whatever it looks like: "--window-id --help" is refused because
      // "--help" is no id.
      value = arguments[++i];
    } else if (argument.starts_with("--window-id=")) {
      value = argument.substr(argument.find('=') + 1);
    } else {
      return refused("unrecognised argument '" + std::string(argument) + "'");
    }
    // A later id replaces an earlier one.
    options.window_id = parse_window_id(*value);
    if (!options.window_id) return refused("'" + std::string(*value) + "' is not a window id");
  }
  // An id from the command line wins over the variable.
  if (!options.window_id && screensaver_window != nullptr)
    options.window_id = parse_window_id(screensaver_window);
  return options;
}

std::string program_help_text() {
  return std::string(program_usage) +
         "\n"
         "Curving stars drawn one after another on a 16-colour screen.\n"
         "\n"
         "  --root           cover the whole screen: the window that XSCREENSAVER_WINDOW\n"
         "                   names, or else a full-screen window of its own (the default)\n"
         "  --window-id ID   draw into the X window ID (decimal, or hexadecimal after 0x)\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "\n"
         "Keys: Esc ends the show, k or K opens the background panel, F1 shows READVRL.TXT.\n"
         "VORELLA.INI and READVRL.TXT are read in the current folder; vorella-launch starts\n"
         "the show in the user's own folder. See vorella(6).\n";
}

}  // namespace vorella
