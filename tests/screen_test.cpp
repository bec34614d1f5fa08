/*
 * Includes the screen header; its one test simply succeeds.
 */
#include <gtest/gtest.h>
#include "device/screen.h"
TEST(Screen, Placeholder) { SUCCEED(); }
