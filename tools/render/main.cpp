// vorella-render: the show on the virtual platform, with a virtual clock, written as PNG.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "device/device.h"
#include "device/virtual/virtual_platform.h"
#include "png_writer.h"
#include "render_options.h"
#include "render_run.h"
#include "screens/program_end.h"
#include "show/star_cycle.h"

using namespace vorella;

namespace {

int fail(const std::string& message) {
  std::cerr << "vorella-render: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = parse_render_options({argv + 1, argv + argc}, error);
  if (!options) {
    std::cerr << "vorella-render: " << error << "\n" << render_usage << "\n";
    return 2;
  }
  if (options->help) {
    std::cout << render_usage << "\n";
    return 0;
  }

  std::string key_script;
  if (options->keys_file) {
    std::ifstream keys(*options->keys_file, std::ios::binary);
    if (!keys) return fail(*options->keys_file + ": cannot be read");
    key_script.assign(std::istreambuf_iterator<char>(keys), {});
  }
  VirtualPlatform platform;
  prepare_render_platform(platform, *options, key_script);
  // The callback holds both variables by reference, so they must outlive the run.
  int64_t frame_number = 0;
  std::string frame_error;
  if (options->frames_dir) {
    platform.on_service = [&](const Screen& screen, ServiceReason reason) {
      // Only key polls make a frame. After the first failure no more frames are written, which
      // keeps that first reason while the show runs on to its end.
      if (reason != ServiceReason::key_poll || !frame_error.empty()) return;
      char name[32];
      // Counting starts at 1, so the first file is /frame-000001.png, its slash joining it to the
      // folder. Even a 19-digit number fits: 7 + 19 + 4 characters and the terminator make 31.
      std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(++frame_number));
      write_screen_png(screen, *options->frames_dir + name, frame_error);
    };
  }

  auto device = std::make_unique<Device>(platform);
  const int status = run_program(*device, [&] { run_show(*device); });
  // Printed ahead of the checks below, so the show's own output and errors appear even when a
  // picture could not be written.
  std::cout << platform.output << std::flush;
  for (const std::string& line : platform.error_lines) std::cerr << line << "\n";
  // A failed frame ends with status 1 and skips the final picture.
  if (!frame_error.empty()) return fail(frame_error);
  if (!write_screen_png(device->screen, options->out_file, error)) return fail(error);
  return status;
}
