/*
 * Joins the version line from adjacent literals, so VORELLA_VERSION must be a quoted string.
 */
#include "base/program_name.h"

#ifndef VORELLA_VERSION
#define VORELLA_VERSION "unknown"
#endif

namespace vorella {

std::string program_version_text(std::string_view program_name) {
  return std::string(program_name) + " " VORELLA_VERSION "\n";
}

}  // namespace vorella
