#pragma once

#include "base/code_place.h"
#include "device/device.h"

namespace vorella {

// Graphics screen: opening it, and handing control to the platform.
void open_graphics_screen(Device& device, CodePlace where = {});
inline void service_platform(Device& device, ServiceReason reason) {
  device.platform.service(device.screen, device.keyboard, reason);
}

}  // namespace vorella
