#pragma once

#include <functional>

#include "base/run_error.h"
#include "device/device.h"

namespace vorella {

inline constexpr std::string_view return_prompt = "Press any key to return to system";

// The normal end: nothing written, status 0.
[[noreturn]] void end_program();
// The error stop: the report on standard output, the prompt where the console is
// interactive, status 255.
[[noreturn]] void stop_on_error(Device& device, const RunErrorRaised& error);
// The break stop: "*Break*" and the prompt, status 0.
[[noreturn]] void stop_on_break(Device& device);

// Runs the program body and every end of it through the closing sequence; returns the exit
// status. The only place that catches the program's ends.
int run_program(Device& device, const std::function<void()>& body);

}  // namespace vorella
