// Vorella: stars with inward-curving sides, drawn one after another on a 16-colour screen.
#include <memory>

#include "device/device.h"
#include "device/sdl/sdl_platform.h"
#include "screens/program_end.h"
#include "show/star_cycle.h"

int main() {
  vorella::SdlPlatform platform;
  auto device = std::make_unique<vorella::Device>(platform);
  return vorella::run_program(*device, [&] { vorella::run_show(*device); });
}
