/*
 * Checks how a run of bytes becomes keys and how the keyboard functions behave when a script
 * supplies them. KeyScript pulls bytes from a reader and joins a 0 with the byte after it.
 * ScriptedRun puts such a script, or a number of empty polls, into a virtual device, where
 * poll_key, read_key and wait_for_key draw on it. Once it has run out, the next call throws
 * ProgramEnd, which ends_run catches.
 */
#include "platform/virtual/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/keyboard.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::bytes_of;
using testing::VirtualDevice;

// The loop stops when next() gives no key, not when a key is zero, so the bytes 0 0 still come out
// as the key {0, 0}.
std::vector<Key> keys_of(const std::string& bytes) {
  KeyScript script(bytes_of(bytes));
  std::vector<Key> keys;
  while (auto key = script.next()) keys.push_back(*key);
  return keys;
}

TEST(KeyScript, ZeroAndTheNextByteAreOneExtendedKey) {
  const struct {
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"", {}},
      {"kr\r", {{'k', 0}, {'r', 0}, {'\r', 0}}},
      {std::string("\0;", 2), {{0, 59}}},
      {std::string("a\0;\0\x1b", 5), {{'a', 0}, {0, 59}, {0, 27}}},
      {std::string("\0\0", 2), {{0, 0}}},
      {std::string("x\0", 2), {{'x', 0}}},  // a 0 with nothing after it makes no key
      {"\xff\x01", {{255, 0}, {1, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << c.bytes.size();
}

TEST(KeyScript, EndedScriptReadsNoFurther) {
  int reads = 0;
  // The reader gives a 0 and then the end. The first next() uses both reads, since the 0 needs a
  // partner, and the second must not call the reader again, so the count stays at 2.
  KeyScript script([&reads] {
    ++reads;
    return reads == 1 ? 0 : -1;
  });
  EXPECT_FALSE(script.next());
  EXPECT_FALSE(script.next());
  EXPECT_EQ(reads, 2);
}

// A device whose keyboard is played from a script, as the renderer plays it.
struct ScriptedRun {
  VirtualDevice device{true};
  explicit ScriptedRun(const std::string& bytes) {
    device.platform.scripted_keyboard.emplace(bytes_of(bytes));
  }
  explicit ScriptedRun(ScriptedKeyboard keyboard) {
    device.platform.scripted_keyboard.emplace(std::move(keyboard));
  }
};

template <class Call>
bool ends_run(Call&& call) {
  // Only a ProgramEnd with status 0 counts as the script's end. Another status, or a call that
  // returns, gives false.
  try {
    call();
  } catch (const ProgramEnd& end) {
    return end.exit_status == 0;
  }
  return false;
}

TEST(ScriptedKeyboard, PollsAndReadsTakeTheNextKey) {
  ScriptedRun run(std::string("\0;k\0;x", 6));
  Device& device = *run.device;
  EXPECT_EQ(poll_key(device), std::string("\0;", 2));
  EXPECT_EQ(poll_key(device), "k");
  EXPECT_EQ(read_key(device), std::string(1, '\0'));  // an extended key reads as 0 alone
  // The extended key was taken whole by the read before: its second byte is dropped, so x comes
  // next and not the semicolon.
  EXPECT_EQ(read_key(device), "x");
  EXPECT_TRUE(ends_run([&] { poll_key(device); }));
}

TEST(ScriptedKeyboard, KeyWaitTakesTheNextKeyAndLeavesItQueued) {
  ScriptedRun run(std::string("ab\0;\x1b", 5));
  Device& device = *run.device;
  // The three waits move a, b and the extended key from the script to the queue; Esc is still in
  // the script.
  wait_for_key(device);
  wait_for_key(device);
  wait_for_key(device);
  // The queued keys come first, oldest first; the script goes on after them.
  EXPECT_EQ(poll_key(device), "a");
  EXPECT_EQ(read_key(device), "b");
  EXPECT_EQ(poll_key(device), std::string("\0;", 2));
  EXPECT_EQ(poll_key(device), "\x1b");
  EXPECT_TRUE(ends_run([&] { wait_for_key(device); }));
}

TEST(ScriptedKeyboard, WithoutAScriptPollsFindNoKeyUntilTheLast) {
  ScriptedRun run(ScriptedKeyboard::empty_polls(2));
  Device& device = *run.device;
  EXPECT_EQ(poll_key(device), "");
  EXPECT_EQ(poll_key(device), "");
  EXPECT_TRUE(ends_run([&] { poll_key(device); }));
  // Five empty polls are allowed, yet one read ends the run: it does not come back with an empty
  // string as a poll does.
  ScriptedRun reading(ScriptedKeyboard::empty_polls(5));
  EXPECT_TRUE(ends_run([&] { read_key(*reading.device); }));
}

}  // namespace
}  // namespace vorella
