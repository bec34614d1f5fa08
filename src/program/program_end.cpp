#include "program/program_end.h"

#include "base/end_signal.h"
#include "device/keyboard.h"
#include "device/text.h"
#include "device/tone.h"

namespace vorella {

namespace {

bool console_is_interactive(const Device& device) {
  return device.startup.stdin_is_console && device.startup.stdout_is_console;
}

// Shows text on the graphics screen too, where the console is the window.
void echo_on_screen(Device& device, std::string_view text) {
  if (!console_is_interactive(device) || !device.screen.is_open) return;
  set_text_colour(device, 15);
  print_text(device, text, false);
}

void write_console(Device& device, std::string_view text) {
  device.console.write_output(text);
  echo_on_screen(device, text);
}

// Step 3 of the closing sequence: the prompt and its key.
void prompt_for_key(Device& device) {
  if (!console_is_interactive(device)) return;
  write_console(device, "\n");
  write_console(device, return_prompt);
  volatile int rounds = 0;
  for (int i = 0; i < 200 * 1000; ++i) rounds = rounds + 1;
  if (device.screen.is_open) {
    // Keys typed before the prompt and during its pause do not dismiss it.
    wait_for_queued_key(device);
  } else {
    device.console.wait_terminal_key();
  }
  write_console(device, "\n");
}

}  // namespace

void end_program() {
  throw ProgramEnd{0};
}

void stop_on_error(Device& device, const RunErrorRaised& error) {
  silence_tone(device);
  if (!error.detail.empty())
    device.console.write_error_line(error_line(device.startup.program_name, error.detail));
  write_console(device, error_report(error.code, error.address));
  try {
    prompt_for_key(device);
  } catch (const ProgramEnd&) {
    // The window closed or went away at the prompt: the error stop's status stands. An end
    // signal still ends the program as a signal does, with its own status.
    if (pending_end_signal() != 0) throw;
  }
  throw ProgramEnd{255};
}

void stop_on_break(Device& device) {
  device.keyboard.queue.clear();
  silence_tone(device);
  write_console(device, "*Break*");
  prompt_for_key(device);
  throw ProgramEnd{0};
}

int run_program(Device& device, const std::function<void()>& body) {
  int status = 0;
  try {
    try {
      body();
    } catch (const RunErrorRaised& error) {
      stop_on_error(device, error);
    } catch (const BreakRaised&) {
      stop_on_break(device);
    }
  } catch (const ProgramEnd& end) {
    status = end.exit_status;
  }
  silence_tone(device);
  device.platform.close_display();
  device.screen.is_open = false;
  return status;
}

}  // namespace vorella
