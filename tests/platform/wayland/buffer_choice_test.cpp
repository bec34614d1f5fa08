/*
 * Checks which of at most two buffers choose_buffer picks from their held flags: the first free
 * one, a new one if those that exist are held and there are fewer than two, or a wait when both
 * are held.
 */
#include "platform/wayland/buffer_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorella {
namespace {

TEST(BufferChoice, ASecondBufferOnlyWhileTheFirstIsHeld) {
  using Kind = BufferChoice::Kind;
  struct Case {
    std::vector<bool> held;
    BufferChoice expected;
  };
  const Case cases[] = {
      {{}, {Kind::make, 0}},           {{false}, {Kind::use, 0}},
      {{true}, {Kind::make, 1}},       {{true, false}, {Kind::use, 1}},
      {{false, true}, {Kind::use, 0}}, {{false, false}, {Kind::use, 0}},
      {{true, true}, {Kind::wait, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<bool>& held = c.held;
    // std::vector<bool> packs its bits and cannot be viewed as a span of bool, so the flags are
    // copied; two places suffice because no row is longer.
    bool flags[2] = {};
    for (size_t i = 0; i < held.size(); ++i) flags[i] = held[i];
    EXPECT_EQ(choose_buffer(std::span<const bool>(flags, held.size())), c.expected)
        << "buffers held: " << ::testing::PrintToString(held);
  }
}

}  // namespace
}  // namespace vorella
