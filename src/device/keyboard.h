#pragma once

#include <string>

#include "device/device.h"

namespace vorella {

// Keyboard: the key queue as the program reads it.
std::string poll_key(Device& device);
std::string read_key(Device& device);
void wait_for_key(Device& device);
// Drops the keys typed ahead and waits for a key that enters the queue (a lone Shift, Ctrl,
// Alt or Caps Lock does not), then drops what it left queued.
void wait_for_queued_key(Device& device);

}  // namespace vorella
