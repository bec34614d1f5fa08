// Vorella in the browser: the show on the page's canvas, or (with time, step, rings or keys in
// the address) a render on the virtual clock, left on the canvas as vorella-render would write it.
#include <memory>
#include <string>
#include <vector>

#include "device/device.h"
#include "platform/virtual/virtual_platform.h"
#include "platform/web/page_query.h"
#include "platform/web/web_console.h"
#include "platform/web/web_file.h"
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"
#include "platform/web/web_storage.h"
#include "program/program_end.h"
#include "render_setup/render_options.h"
#include "render_setup/render_progress.h"
#include "render_setup/render_run.h"
#include "show/star_cycle.h"

using namespace vorella;

namespace {

// A render that the visitor stopped ends as a run that could not finish.
constexpr int render_stopped_status = 1;

// Whether the colour saved in this browser is what stops the show at its start: then the end
// screen offers to put the default back.
bool saved_colour_fails(Device& device) {
  if (!page_settings_stored()) return false;
  try {
    ShowState state;
    load_background(device, state);
  } catch (const RunErrorRaised&) {
    return true;
  }
  return false;
}

bool asks_for_render(const PageQuery& query) {
  for (const char* name : {"time", "step", "rings", "keys"})
    if (query.value(name)) return true;
  return false;
}

// The address's parameters as vorella-render's arguments, so that both read them alike.
std::vector<std::string> render_arguments(const PageQuery& query) {
  std::vector<std::string> arguments;
  for (const char* name : {"time", "step", "rings"}) {
    if (const auto value = query.value(name)) {
      arguments.push_back(std::string("--") + name);
      arguments.push_back(*value);
    }
  }
  if (query.value("keys")) {
    arguments.push_back("--keys");
    arguments.push_back("the page address");
  }
  arguments.push_back("--out");
  arguments.push_back("the canvas");
  return arguments;
}

int render_on_page(const PageQuery& query, PageView view) {
  std::string error;
  const auto options = parse_render_options(render_arguments(query), error);
  if (!options) {
    auto blank = std::make_unique<Screen>();
    show_render(*blank, view, 2, error + "\n");
    return 2;
  }
  keep_page_files_in_memory();
  VirtualPlatform platform;
  prepare_render_platform(
      platform, *options, [keys = query.value("keys").value_or(""), next = size_t{0}]() mutable {
        return next < keys.size() ? static_cast<unsigned char>(keys[next++]) : -1;
      });
  // A render longer than a slice hands the browser a turn between slices, and may be stopped.
  RenderProgress stopped_at;
  watch_render_progress(platform, *options, 64, [&](const RenderProgress& progress) {
    if (page_render_turn_taken(progress.rings_done, progress.rings_asked)) return;
    stopped_at = progress;
    throw ProgramEnd{render_stopped_status};
  });
  WebFiles files;
  auto device = std::make_unique<Device>(platform, platform.console, files);
  const int status = run_program(*device, [&] { run_show(*device); });
  std::string output = platform.console.output;
  if (stopped_at.rings_done > 0)
    output += "Stopped at ring " + std::to_string(stopped_at.rings_done) +
              (stopped_at.rings_asked > 0 ? " of " + std::to_string(stopped_at.rings_asked) : "") +
              ".\n";
  for (const std::string& line : platform.console.error_lines) output += line + "\n";
  show_render(device->screen, view, status, output);
  return status;
}

}  // namespace

int main() {
  const PageQuery query(page_query_text());
  const PageView view = page_view_from(query);
  if (asks_for_render(query)) return render_on_page(query, view);

  seed_page_settings();
  WebPlatform platform(view);
  WebConsole console(platform);
  WebFiles files;
  auto device = std::make_unique<Device>(platform, console, files);
  const int status = run_program(*device, [&] { run_show(*device); });
  platform.show_end(status, console.text(), console.error_text(),
                    status == 255 && saved_colour_fails(*device));
  return status;
}
