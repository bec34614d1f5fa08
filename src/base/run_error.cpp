/*
 * Turns a failure into a thrown RunErrorRaised and formats the report for it. The address is
 * worked out from the raising place when the error is thrown, and error_report later prints it
 * beside the code's fixed message.
 */
#include "base/run_error.h"

#include <cstdio>

namespace vorella {

std::string_view run_error_message(RunError code) {
  switch (code) {
    case RunError::illegal_function_call:
      return "Illegal function call";
    case RunError::overflow:
      return "Overflow";
    case RunError::out_of_memory:
      return "Out of memory";
    case RunError::type_mismatch:
      return "Type mismatch";
    case RunError::out_of_string_space:
      return "Out of string space";
    case RunError::file_not_found:
      return "File not found";
    case RunError::disk_full:
      return "Disk full";
    case RunError::input_past_end:
      return "Input past end of file";
    case RunError::too_many_files:
      return "Too many files";
    case RunError::permission_denied:
      return "Permission denied";
    case RunError::path_file_access:
      return "Path/File access error";
  }
  // Reached only by a value outside the enum. With no default case, a compiler can warn about a
  // code that lacks its message.
  return "Unprintable error";
}

ErrorAddress address_of(const CodePlace& where) {
  // The segment is a hash of the file's base name, so the address does not depend on the
  // folder the program was built in; the offset is the line.
  std::string_view file = where.file;
  if (auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  // A 16-bit CRC with polynomial 0x1021, starting from 0xFFFF and taking the high bit first.
  uint16_t hash = 0xFFFF;
  for (unsigned char c : file) {
    hash ^= static_cast<uint16_t>(c << 8);
    for (int bit = 0; bit < 8; ++bit)
      hash = (hash & 0x8000) ? static_cast<uint16_t>((hash << 1) ^ 0x1021)
                             : static_cast<uint16_t>(hash << 1);
  }
  return {hash, static_cast<uint16_t>(where.line)};
}

std::string error_report(RunError code, ErrorAddress address) {
  // Two 16-bit values make nine characters with the colon, so the text and its closing null fit.
  char where[16];
  std::snprintf(where, sizeof where, "%04X:%04X", address.segment, address.offset);
  std::string report = "\n";
  report += run_error_message(code);
  report += " in module ";
  report += module_name;
  report += " at address ";
  report += where;
  report += "\n";
  return report;
}

void raise_run_error(RunError code, std::string detail, CodePlace where) {
  throw RunErrorRaised{code, address_of(where), std::move(detail)};
}

}  // namespace vorella
