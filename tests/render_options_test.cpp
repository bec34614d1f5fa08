/*
 * Checks that the parser turns a start time into hundredths of a second since midnight and refuses
 * signs, blanks and fields out of range, in times and step counts alike.
 */
#include "render/render_options.h"

#include <gtest/gtest.h>

namespace vorella {
namespace {

// Adds a valid --rings and --out, so that a refusal comes from the option under test.
std::optional<RenderOptions> parsed(std::vector<std::string> arguments) {
  arguments.insert(arguments.end(), {"--rings", "1", "--out", "o.png"});
  std::string error;
  return parse_render_options(arguments, error);
}

// Every field of --time is two digits: a sign, even on a zero, is no digit.
TEST(RenderOptions, TimeTakesDigitsOnly) {
  struct Case {
    std::string text;
    std::optional<int32_t> hundredths;
  };
  // The last moment of a day is 24 * 60 * 60 * 100 - 1 = 8,639,999.
  const Case cases[] = {
      {"00:00:00.00", 0},
      {"23:59:59.99", 8'639'999},
      {"07:15:30.25", ((7 * 60 + 15) * 60 + 30) * 100 + 25},
      {"-0:00:00.00", std::nullopt},
      {"12:-0:-0.-0", std::nullopt},
      {"00:00:00.-0", std::nullopt},
      {"+1:00:00.00", std::nullopt},
      {" 1:00:00.00", std::nullopt},
      {"24:00:00.00", std::nullopt},
      {"00:60:00.00", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto options = parsed({"--time", c.text});
    // Presence is compared first, since the values can be compared only where both exist.
    ASSERT_EQ(options.has_value(), c.hundredths.has_value());
    if (options) {
      EXPECT_EQ(options->start_hundredths, *c.hundredths);
    }
  }
}

TEST(RenderOptions, CountsTakeDigitsOnly) {
  for (const char* step : {"-0", "-1", "+1", "0"}) {
    SCOPED_TRACE(step);
    EXPECT_FALSE(parsed({"--step", step}));
  }
  EXPECT_EQ(parsed({"--step", "55"})->step_hundredths, 55);
}

}  // namespace
}  // namespace vorella
