#include "render_setup/render_run.h"

#include <utility>

namespace vorella {

void prepare_render_platform(VirtualPlatform& platform, const RenderOptions& options,
                             ByteReader key_script) {
  platform.clock_hundredths = options.start_hundredths;
  platform.step_hundredths = options.step_hundredths;
  // The keys come as a user types them, not on a redirected standard input.
  platform.console.input_is_console = true;
  platform.scripted_keyboard = options.keys_file
                                   ? ScriptedKeyboard(std::move(key_script))
                                   : ScriptedKeyboard::empty_polls(*options.rings - 1);
}

}  // namespace vorella
