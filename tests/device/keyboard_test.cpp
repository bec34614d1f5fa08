#include "device/keyboard.h"

#include <gtest/gtest.h>

#include "device/device.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::VirtualDevice;

TEST(Keyboard, KeyTextsAndQueue) {
  VirtualDevice device(true);
  auto& queue = device->keyboard.queue;
  EXPECT_EQ(poll_key(*device), "");
  queue.push({0, 59});
  queue.push({27, 0});
  queue.push({'k', 0});
  EXPECT_EQ(poll_key(*device), std::string("\0;", 2));
  EXPECT_EQ(poll_key(*device), "\x1b");
  EXPECT_EQ(poll_key(*device), "k");
  for (int i = 0; i < 20; ++i)
    device->keyboard.take({KeyEvent::Kind::key, {static_cast<uint8_t>('a' + i), 0}});
  EXPECT_EQ(queue.size(), 15u);  // the 16th key on is lost
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(poll_key(*device), std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(poll_key(*device), "");
}

TEST(Keyboard, ReadKeyDropsTheScanCode) {
  VirtualDevice device(true);
  device->keyboard.queue.push({0, 59});
  EXPECT_EQ(read_key(*device), std::string(1, '\0'));
  // The next read waits for a new key: here the scripted press of x.
  device.platform.presses.push_back({KeyEvent::Kind::key, {'x', 0}});
  EXPECT_EQ(read_key(*device), "x");
}

TEST(Keyboard, WaitForKeyNeedsAFreshPressAndLeavesIt) {
  VirtualDevice device(true);
  device->keyboard.queue.push({'a', 0});
  device.platform.presses.push_back({KeyEvent::Kind::key, {'b', 0}});
  wait_for_key(*device);
  EXPECT_EQ(poll_key(*device), "a");
  EXPECT_EQ(poll_key(*device), "b");
  // A modifier alone ends the wait and queues nothing.
  device.platform.presses.push_back({KeyEvent::Kind::press_only, {}});
  wait_for_key(*device);
  EXPECT_EQ(poll_key(*device), "");
}

TEST(Keyboard, RedirectedInputIsReadByteByByte) {
  VirtualDevice device(false);
  device.platform.console.input_bytes = testing::bytes_of("k\x1b");
  EXPECT_EQ(poll_key(*device), "k");
  EXPECT_EQ(read_key(*device), "\x1b");
  try {
    poll_key(*device);
    FAIL() << "no byte left must end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_status, 0);
  }
}

// Input whose writer has not written yet: a poll gives no key and goes on; a read waits for
// the byte, looking at the window while it waits.
TEST(Keyboard, RedirectedInputThatHasNothingYet) {
  VirtualDevice device(false);
  device.platform.console.input_bytes = testing::bytes_of("kr");
  device.platform.console.input_idle_checks = 3;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(poll_key(*device), "");
  EXPECT_EQ(poll_key(*device), "k");
  int key_reads = 0;
  device.platform.on_service = [&](const Screen&, ServiceReason reason) {
    key_reads += reason == ServiceReason::key_read;
  };
  device.platform.console.input_idle_checks = 2;
  EXPECT_EQ(read_key(*device), "r");
  EXPECT_EQ(key_reads, 3);
}

}  // namespace
}  // namespace vorella
