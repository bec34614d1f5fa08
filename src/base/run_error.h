#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/code_place.h"

namespace vorella {

// Failure codes the program can meet, each with its fixed message.
enum class RunError : int16_t {
  illegal_function_call = 5,
  overflow = 6,
  out_of_memory = 7,
  type_mismatch = 13,
  out_of_string_space = 14,
  file_not_found = 53,
  disk_full = 61,
  input_past_end = 62,
  too_many_files = 67,
  permission_denied = 70,
  path_file_access = 75,
};

std::string_view run_error_message(RunError code);

// The place in the code that raised an error, shown as SSSS:OOOO in the report.
struct ErrorAddress {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

ErrorAddress address_of(const CodePlace& where);

inline constexpr std::string_view module_name = "VORELLA5";

// The report line of an error stop, line breaks included.
std::string error_report(RunError code, ErrorAddress address);

// Thrown by a failing operation; the program end turns it into the error stop.
struct RunErrorRaised {
  RunError code;
  ErrorAddress address;
  std::string detail;  // plain words for standard error, may be empty
};

[[noreturn]] void raise_run_error(RunError code, std::string detail = {}, CodePlace where = {});

// Thrown by the tone when a Ctrl+Break is pending; the program end turns it into the break stop.
struct BreakRaised {};

// Carries the exit status from any end of the program to main.
struct ProgramEnd {
  int exit_status;
};

}  // namespace vorella
