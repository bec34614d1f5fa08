/*
 * Sets the virtual platform's clock and input before a run.
 */
#include "render_run.h"

namespace vorella {

void prepare_render_platform(VirtualPlatform& platform, const RenderOptions& options,
                             std::string_view key_script) {
  platform.clock_hundredths = options.start_hundredths;
  platform.step_hundredths = options.step_hundredths;
  if (options.keys_file) {
    platform.input_bytes.assign(key_script.begin(), key_script.end());
  } else {
    // Without a key file, rings must hold a value; 5 rings give 4 filler bytes.
    platform.filler_bytes = *options.rings - 1;
  }
}

}  // namespace vorella
