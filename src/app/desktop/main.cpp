// Vorella: stars with inward-curving sides, drawn one after another on a 16-colour screen.
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "app/desktop/platform_choice.h"
#include "app/desktop/program_options.h"
#include "app/desktop/sdl_tone_output.h"
#include "base/program_name.h"
#include "device/device.h"
#include "files/posix/folder_files.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_signals.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/wayland/wayland_platform.h"
#include "program/program_end.h"
#include "show/star_cycle.h"

int main(int argc, char** argv) {
  using Action = vorella::ProgramOptions::Action;
  // Skips the program's name. With argc 0 both ends of the range are argv, which gives an empty
  // list.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto options =
      vorella::parse_program_options(arguments, std::getenv("XSCREENSAVER_WINDOW"));
  vorella::PosixConsole console;
  // Help, version and refusal return here, before any window or sound is set up.
  switch (options.action) {
    case Action::show_help:
      console.write_output(vorella::program_help_text());
      return 0;
    case Action::show_version:
      console.write_output(vorella::program_version_text(vorella::show_program_name));
      return 0;
    case Action::refuse:
      console.write_error_line(vorella::error_line(vorella::show_program_name, options.problem));
      console.write_error_line(vorella::program_usage);
      return 2;
    case Action::run_show:
      break;
  }
  const vorella::DisplayEnvironment environment{
      std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"),
      std::getenv("VORELLA_WAYLAND"), options.window_id.has_value()};
  std::unique_ptr<vorella::Platform> platform;
  if (vorella::choose_desktop_platform(environment) == vorella::DesktopPlatform::wayland) {
    platform =
        std::make_unique<vorella::WaylandPlatform>(std::make_unique<vorella::SdlToneOutput>());
  } else {
    // The window id has to be given while the pointer still has its SdlPlatform type. It cannot be
    // lost in the other branch, since a given id makes choose_desktop_platform answer sdl.
    auto sdl = std::make_unique<vorella::SdlPlatform>();
    if (options.window_id) sdl->draw_into_window(*options.window_id);
    platform = std::move(sdl);
  }
  // The status is declared outside the block because it outlives the device. The device is built
  // on *platform and files, so the block destroys it before the platform is reset.
  int status = 0;
  {
    vorella::FolderFiles files;  // the folder it runs in
    auto device = std::make_unique<vorella::Device>(*platform, console, files);
    status = vorella::run_program(*device, [&] { vorella::run_show(*device); });
  }
  // Destroys the platform by hand before the end signal is dealt with, because a process that dies
  // by a signal runs no destructors.
  platform.reset();
  vorella::die_by_end_signal(status);
  return status;
}
