#include "platform/wayland/key_repeat.h"

#include <gtest/gtest.h>

namespace vorella {
namespace {

TEST(KeyRepeat, AfterTheDelayAtTheRateCountedFromThePress) {
  KeyRepeat repeat;
  repeat.set_pace(25, 400);  // every 40 ms after 400 ms
  repeat.press(30, 1'000'000);
  EXPECT_EQ(repeat.next_due_us(), 1'400'000);
  EXPECT_EQ(repeat.take_due(1'399'999), 0);
  EXPECT_EQ(repeat.take_due(1'400'000), 1);
  EXPECT_EQ(repeat.take_due(1'400'000), 0);  // taken once
  EXPECT_EQ(repeat.next_due_us(), 1'440'000);
  EXPECT_EQ(repeat.take_due(1'530'000), 3);  // a late look takes all that fell due
  EXPECT_EQ(repeat.next_due_us(), 1'560'000);
  EXPECT_EQ(repeat.key(), 30u);
}

TEST(KeyRepeat, EndsWithTheKeyAndOnlyTheLastKeyRepeats) {
  KeyRepeat repeat;
  repeat.set_pace(10, 200);
  repeat.press(30, 0);
  repeat.press(31, 100'000);  // another key takes over
  repeat.release(30);         // releasing the first changes nothing
  EXPECT_EQ(repeat.key(), 31u);
  EXPECT_EQ(repeat.take_due(300'000), 1);
  repeat.release(31);
  EXPECT_EQ(repeat.key(), std::nullopt);
  EXPECT_EQ(repeat.next_due_us(), std::nullopt);
  EXPECT_EQ(repeat.take_due(10'000'000), 0);
  repeat.press(32, 0);
  repeat.stop();  // the window lost the keyboard
  EXPECT_EQ(repeat.take_due(10'000'000), 0);
}

TEST(KeyRepeat, ARateOfZeroRepeatsNothing) {
  KeyRepeat repeat;
  repeat.press(30, 0);
  repeat.set_pace(0, 600);  // stops a held key too
  EXPECT_EQ(repeat.key(), std::nullopt);
  repeat.press(31, 0);
  EXPECT_EQ(repeat.take_due(60'000'000), 0);
  EXPECT_EQ(repeat.next_due_us(), std::nullopt);
}

TEST(KeyRepeat, WithoutRepeatInfoAtSdlsPace) {
  KeyRepeat repeat;
  repeat.press(30, 0);
  EXPECT_EQ(repeat.next_due_us(), KeyRepeat::default_delay_ms * 1000);
  EXPECT_EQ(repeat.take_due(KeyRepeat::default_delay_ms * 1000 + 1'000'000), 26);
}

}  // namespace
}  // namespace vorella
