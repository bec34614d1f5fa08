#pragma once

#include <cstdint>
#include <functional>

#include "platform/virtual/virtual_platform.h"
#include "render_setup/render_options.h"

namespace vorella {

// How far a render has come: rings (key polls) done, and the rings asked for (0 when a key
// script decides the end).
struct RenderProgress {
  int64_t rings_done = 0;
  int64_t rings_asked = 0;
};

// Calls the report every report_every rings of the run, after any service the platform already
// watches, so that a caller can show the progress or give its host a turn. The report may end
// the run by throwing ProgramEnd.
void watch_render_progress(VirtualPlatform& platform, const RenderOptions& options,
                           int64_t report_every, std::function<void(const RenderProgress&)> report);

}  // namespace vorella
