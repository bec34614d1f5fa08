#pragma once

#include <string>
#include <string_view>

namespace vorella {

// The show's own name; vorella-render passes its own to the device.
inline constexpr std::string_view show_program_name = "vorella";

// A line for standard error, begun with the name of the program that writes it, so that a
// message read in a log or a pipeline says where it came from.
inline std::string error_line(std::string_view program_name, std::string_view problem) {
  return std::string(program_name) + ": " + std::string(problem);
}

// The line that --version prints: the program's name and the project's version.
std::string program_version_text(std::string_view program_name);

}  // namespace vorella
