/*
 * Does nothing on a screen already open; otherwise the display opens first, so a refusal is raised
 * before the screen is reset.
 */
#include "device/graphics_screen.h"

#include "base/run_error.h"
#include "device/device.h"

namespace vorella {

void open_graphics_screen(Device& device, CodePlace where) {
  if (device.screen.is_open) return;
  if (auto reason = device.platform.open_display())
    raise_run_error(RunError::illegal_function_call, *reason, where);
  reset_screen(device.screen);
}

}  // namespace vorella
