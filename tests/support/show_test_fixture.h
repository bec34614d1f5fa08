#pragma once

#include <gtest/gtest.h>

#include "state/show_state.h"
#include "support/test_support.h"

namespace vorella::testing {

// A show past its start-up: open screen, default palette, input that matches no key.
struct ShowTest : ::testing::Test {
  VirtualDevice device;
  ShowState state;
  ShowTest() {
    device.open();
    device.platform.console.filler_bytes = 1'000'000;
  }
};

}  // namespace vorella::testing
