/*
 * Turns the arguments of a render into a RenderOptions, or into one error text and no options. The
 * loop takes an option together with the value behind it and has whole_number and time_of_day
 * check the figures, stopping at the first bad argument. Rules on the line as a whole, the output
 * file and the choice between rings and keys, wait until the arguments are used up. Help and
 * version return before that, so they work without the required options.
 */
#include "render_setup/render_options.h"

#include <charconv>

namespace vorella {

namespace {

// Both bounds are inclusive. A figure too large for int64_t makes from_chars report an error and
// is refused like other bad text.
std::optional<int64_t> whole_number(const std::string& text, int64_t low, int64_t high) {
  // Digits only: from_chars would take a leading minus sign, even on a zero.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  int64_t value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses leftovers: "12x" converts to 12 but stops at the x.
  if (status != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// HH:MM:SS.CC as hundredths since midnight.
std::optional<int32_t> time_of_day(const std::string& text) {
  // The exact length keeps the substr calls below in range and gives each field two digits, so
  // "9:00:00.00" is refused.
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return std::nullopt;
  const auto hours = whole_number(text.substr(0, 2), 0, 23);
  const auto minutes = whole_number(text.substr(3, 2), 0, 59);
  const auto seconds = whole_number(text.substr(6, 2), 0, 59);
  const auto hundredths = whole_number(text.substr(9, 2), 0, 99);
  if (!hours || !minutes || !seconds || !hundredths) return std::nullopt;
  // 12:00:00.00 gives 4320000, and the latest time, 23:59:59.99, gives 8639999, well within 32
  // bits.
  return static_cast<int32_t>(((*hours * 60 + *minutes) * 60 + *seconds) * 100 + *hundredths);
}

// A name added here needs its own branch in parse_render_options, whose last else takes whatever
// remains as --out.
bool takes_value(const std::string& name) {
  for (const char* option : {"--time", "--step", "--rings", "--keys", "--frames", "--out"})
    if (name == option) return true;
  return false;
}

}  // namespace

std::string render_help_text() {
  return std::string(render_usage) +
         "\n"
         "The show run on a virtual clock, without a display, and written as an indexed PNG.\n"
         "\n"
         "  --time HH:MM:SS.CC  the time of day the clock starts at (default 12:00:00.00)\n"
         "  --step N            hundredths the clock advances at each reading (default 1)\n"
         "  --rings N           stop at the key poll after the N-th ring\n"
         "  --keys FILE         play the bytes of FILE as typed keys\n"
         "  --frames DIR        also write DIR/frame-000001.png and on at every key poll\n"
         "  --out FILE.png      where the last picture goes\n"
         "  --help              show this text\n"
         "  --version           show the version\n"
         "\n"
         "One of --rings and --keys is required. VORELLA.INI is read in the current folder.\n"
         "See vorella-render(6).\n";
}

std::optional<RenderOptions> parse_render_options(const std::vector<std::string>& arguments,
                                                  std::string& error) {
  RenderOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    if (name == "--help" || name == "-h") {
      options.help = true;
      return options;
    }
    if (name == "--version") {
      options.version = true;
      return options;
    }
    if (!takes_value(name)) {
      error = "unrecognised argument '" + name + "'";
      return std::nullopt;
    }
    if (i + 1 >= arguments.size()) {
      error = "option '" + name + "' needs a value";
      return std::nullopt;
    }
    // The next argument is the value whatever it looks like: "--out --help" names a file "--help".
    // A repeated option overwrites its earlier value.
    const std::string& value = arguments[++i];
    if (name == "--time") {
      const auto start = time_of_day(value);
      if (!start) {
        error = "--time takes HH:MM:SS.CC";
        return std::nullopt;
      }
      options.start_hundredths = *start;
    } else if (name == "--step") {
      // The upper bound is one hundredth short of a day, 24 * 60 * 60 * 100 = 8640000.
      const auto step = whole_number(value, 1, 8'639'999);
      if (!step) {
        error = "--step takes a whole number of hundredths from 1 to 8639999";
        return std::nullopt;
      }
      options.step_hundredths = static_cast<int32_t>(*step);
    } else if (name == "--rings") {
      options.rings = whole_number(value, 1, INT64_MAX);
      if (!options.rings) {
        error = "--rings takes a whole number from 1";
        return std::nullopt;
      }
    } else if (name == "--keys") {
      options.keys_file = value;
    } else if (name == "--frames") {
      options.frames_dir = value;
    } else {
      options.out_file = value;
    }
  }
  // An empty value given to --out is refused here too.
  if (options.out_file.empty()) {
    error = "--out is required";
    return std::nullopt;
  }
  // Equal answers mean both or neither was given. prepare_render_platform relies on this: without
  // a key file it reads rings unchecked.
  if (options.rings.has_value() == options.keys_file.has_value()) {
    error = "give one of --rings and --keys";
    return std::nullopt;
  }
  return options;
}

}  // namespace vorella
