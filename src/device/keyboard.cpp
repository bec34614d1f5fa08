#include "device/keyboard.h"

#include "base/run_error.h"
#include "device/device.h"
#include "device/graphics_screen.h"

namespace vorella {

namespace {

// A key wait sleeps until the platform has an event; the limit only bounds how late a signal
// that arrives without one is seen.
constexpr int64_t key_wait_rest_us = 50'000;
// A key read from redirected input waits on it in short steps, to look at the window between.
constexpr int64_t input_wait_us = 20'000;

std::string key_text(Key key) {
  if (key.character != 0) return std::string(1, static_cast<char>(key.character));
  return std::string{'\0', static_cast<char>(key.scan_code)};
}

// With standard input redirected, keys are its bytes; no byte left is the normal end.
std::string input_byte_text(Device& device) {
  auto byte = device.console.read_input_byte();
  if (!byte) throw ProgramEnd{0};
  return std::string(1, static_cast<char>(*byte));
}

}  // namespace

std::string poll_key(Device& device) {
  service_platform(device, ServiceReason::key_poll);
  if (!device.startup.stdin_is_console) {
    // Never waits: input whose writer has not written yet has no key for this poll.
    if (!device.console.input_byte_ready(0)) return {};
    return input_byte_text(device);
  }
  Key key;
  if (!device.keyboard.queue.pop(key)) return {};
  return key_text(key);
}

std::string read_key(Device& device) {
  if (!device.startup.stdin_is_console) {
    for (;;) {
      service_platform(device, ServiceReason::key_read);
      if (device.console.input_byte_ready(input_wait_us)) return input_byte_text(device);
    }
  }
  Key key;
  for (;;) {
    service_platform(device, ServiceReason::key_read);
    if (device.keyboard.queue.pop(key)) break;
    device.platform.rest(key_wait_rest_us);
  }
  // An extended key reads as the single character 0; its scan code is dropped.
  return std::string(1, static_cast<char>(key.character));
}

void wait_for_key(Device& device) {
  // Presses that happened before the call but still wait in the window's events do not count.
  service_platform(device, ServiceReason::pause);
  const uint64_t presses_before = device.keyboard.press_count;
  for (;;) {
    service_platform(device, ServiceReason::key_wait);
    if (device.keyboard.press_count != presses_before) return;
    device.platform.rest(key_wait_rest_us);
  }
}

void wait_for_queued_key(Device& device) {
  service_platform(device, ServiceReason::pause);
  device.keyboard.queue.clear();
  for (;;) {
    service_platform(device, ServiceReason::key_read);
    if (!device.keyboard.queue.empty()) break;
    device.platform.rest(key_wait_rest_us);
  }
  // The key's own events that came late (its character after its press) go with it.
  service_platform(device, ServiceReason::pause);
  device.keyboard.queue.clear();
}

}  // namespace vorella
