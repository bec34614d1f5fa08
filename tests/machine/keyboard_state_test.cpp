// Every platform's key events go into the keyboard through one function: what each kind of event
// leaves in the queue, the press count and the pending Ctrl+Break.
#include "machine/keyboard_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorella {
namespace {

using Kind = KeyEvent::Kind;

std::vector<Key> drained(KeyQueue& queue) {
  std::vector<Key> keys;
  Key key;
  while (queue.pop(key)) keys.push_back(key);
  return keys;
}

TEST(KeyboardState, EachEventCountsItsPressAndQueuesOnlyKeys) {
  struct Case {
    std::string name;
    std::vector<KeyEvent> events;
    std::vector<Key> queued;
    bool break_pending;
  };
  const Case cases[] = {
      {"a key", {{Kind::key, {'k', 0}}}, {{'k', 0}}, false},
      {"an extended key", {{Kind::key, {0, 59}}}, {{0, 59}}, false},
      {"a press alone", {{Kind::press_only, {'x', 0}}}, {}, false},
      {"Ctrl+Break", {{Kind::ctrl_break, {'x', 0}}}, {}, true},
      {"in the order typed",
       {{Kind::key, {'a', 0}}, {Kind::press_only}, {Kind::key, {0, 72}}, {Kind::ctrl_break}},
       {{'a', 0}, {0, 72}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardState keyboard;
    for (const KeyEvent& event : c.events) keyboard.take(event);
    EXPECT_EQ(keyboard.press_count, c.events.size());
    EXPECT_EQ(keyboard.break_pending, c.break_pending);
    EXPECT_EQ(drained(keyboard.queue), c.queued);
  }
}

// A key typed into a full queue is lost, but its press still counts for a wait.
TEST(KeyboardState, AFullQueueLosesTheKeyButCountsThePress) {
  KeyboardState keyboard;
  for (size_t i = 0; i < KeyQueue::capacity + 2; ++i)
    keyboard.take({Kind::key, {static_cast<uint8_t>('a' + i), 0}});
  EXPECT_EQ(keyboard.press_count, KeyQueue::capacity + 2);
  const std::vector<Key> keys = drained(keyboard.queue);
  ASSERT_EQ(keys.size(), KeyQueue::capacity);
  EXPECT_EQ(keys.front(), (Key{'a', 0}));
  EXPECT_EQ(keys.back(), (Key{static_cast<uint8_t>('a' + KeyQueue::capacity - 1), 0}));
}

}  // namespace
}  // namespace vorella
