// vorella-render: the show on the virtual platform, with a virtual clock, written as PNG.
#include <cstdio>
#include <iostream>
#include <memory>

#include "base/program_name.h"
#include "device/device.h"
#include "file_refusal.h"
#include "files/posix/folder_files.h"
#include "output_file.h"
#include "platform/posix/posix_signals.h"
#include "platform/virtual/virtual_platform.h"
#include "png_writer.h"
#include "program/program_end.h"
#include "progress_line.h"
#include "render_setup/render_options.h"
#include "render_setup/render_progress.h"
#include "render_setup/render_run.h"
#include "show/star_cycle.h"
#include "streamed_file.h"

using namespace vorella;

namespace {

int fail(const std::string& message) {
  std::cerr << error_line(render_program_name, message) << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  ignore_write_signals();
  std::string error;
  const auto options = parse_render_options({argv + 1, argv + argc}, error);
  if (!options) {
    std::cerr << error_line(render_program_name, error) << "\n" << render_usage << "\n";
    return 2;
  }
  if (options->help || options->version) {
    std::cout << (options->help ? render_help_text() : program_version_text(render_program_name));
    return 0;
  }

  // Everything that the run will write or read is checked before it starts.
  if (auto refusal = output_refusal(options->out_file))
    return fail("--out " + options->out_file + ": " + *refusal);
  if (options->frames_dir) {
    if (auto refusal = folder_refusal(*options->frames_dir))
      return fail((options->frames_dir->empty() ? "--frames" : "--frames " + *options->frames_dir) +
                  ": " + *refusal);
  }
  // Declared before platform and so destroyed after it: the reader handed to the platform captures
  // this pointer by reference and calls get() through it.
  std::unique_ptr<StreamedFile> keys;
  if (options->keys_file) {
    keys = StreamedFile::open(*options->keys_file, error);
    if (!keys) return fail("--keys " + error);
  }

  VirtualPlatform platform;
  prepare_render_platform(platform, *options,
                          keys ? ByteReader([&keys] { return keys->get(); }) : ByteReader());
  int64_t frame_number = 0;
  std::string frame_error;
  if (options->frames_dir) {
    platform.on_service = [&](const Screen& screen, ServiceReason reason) {
      if (reason != ServiceReason::key_poll) return;
      char name[32];
      // The count is raised before use, so the first picture is /frame-000001.png. Past 999999 the
      // number grows wider: 7 characters, at most 19 digits, 4 for .png and the terminator make
      // 31, within the 32 bytes.
      std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(++frame_number));
      // Throwing leaves the show from inside the callback; the reason waits in frame_error for the
      // check after run_program.
      if (!write_screen_png(screen, *options->frames_dir + name, frame_error)) throw ProgramEnd{1};
    };
  }

  ProgressLine progress_line;
  if (progress_line.shown())
    watch_render_progress(platform, *options, 256,
                          [&](const RenderProgress& progress) { progress_line.show(progress); });

  FolderFiles files;  // the folder it runs in
  auto device = std::make_unique<Device>(platform, platform.console, files, render_program_name);
  const int status = run_program(*device, [&] { run_show(*device); });
  // Wiped here and not left to the destructor, which would run only after the text below had been
  // printed onto the progress line.
  progress_line.wipe();
  std::cout << platform.console.output << std::flush;
  for (const std::string& line : platform.console.error_lines) std::cerr << line << "\n";
  // Checked before the final picture: a failed frame or key read returns 1 and leaves --out
  // unwritten. Otherwise the picture is written even when status is not zero, and status is passed
  // on.
  if (!frame_error.empty()) return fail(frame_error);
  // get() gives -1 both at the end and after a read error, so read_error is what tells a broken
  // read from a finished file.
  if (keys && !keys->read_error().empty()) return fail(keys->read_error());
  if (!write_screen_png(device->screen, options->out_file, error)) return fail(error);
  return status;
}
