#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorella {

struct RenderOptions {
  int32_t start_hundredths = 4'320'000;  // 12:00:00.00
  int32_t step_hundredths = 1;
  std::optional<int64_t> rings;
  std::optional<std::string> keys_file;
  std::optional<std::string> frames_dir;
  std::string out_file;
  bool help = false;
  bool version = false;
};

inline constexpr std::string_view render_program_name = "vorella-render";

// One of --rings and --keys is required, as is --out.
inline constexpr std::string_view render_usage =
    "usage: vorella-render [--time HH:MM:SS.CC] [--step N] (--rings N | --keys FILE) "
    "[--frames DIR] --out FILE.png\n"
    "       vorella-render --help | --version";

std::string render_help_text();

// Parses the arguments; on a bad one returns nothing and says why.
std::optional<RenderOptions> parse_render_options(const std::vector<std::string>& arguments,
                                                  std::string& error);

}  // namespace vorella
