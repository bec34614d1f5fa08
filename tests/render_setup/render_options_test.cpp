/*
 * Pins down what the command line of the renderer accepts and the exact words it refuses with.
 * Each test hands a list of arguments to the parser, which returns options or nothing and, on a
 * refusal, fills in an error text. The early tests pass complete argument lists, as the presence
 * of --rings, --keys and --out is part of what they check. The later ones go through a helper that
 * adds what is required, so only the time or the step decides the outcome.
 */
#include "render_setup/render_options.h"

#include <gtest/gtest.h>

namespace vorella {
namespace {

// One command line and the whole message expected for it.
struct Refusal {
  std::vector<std::string> arguments;
  std::string problem;
};

// The two programs refuse in the same words, so that a user who knows one reads the other.
TEST(RenderOptions, RefusalsSayWhatWasWrongAsTheShowDoes) {
  // Where several things are wrong, these cases fix which one is named. With no arguments at all,
  // the missing --out is reported ahead of the missing choice between --rings and --keys. An
  // unknown option or an option without its value is named ahead of both.
  const Refusal cases[] = {
      {{}, "--out is required"},
      {{"--rings", "3"}, "--out is required"},
      {{"--out", "x.png"}, "give one of --rings and --keys"},
      {{"--rings", "3", "--keys", "k", "--out", "x.png"}, "give one of --rings and --keys"},
      {{"--rings", "0", "--out", "x.png"}, "--rings takes a whole number from 1"},
      {{"--time", "25:00:00.00", "--rings", "1", "--out", "x.png"}, "--time takes HH:MM:SS.CC"},
      {{"--step", "0", "--rings", "1", "--out", "x.png"},
       "--step takes a whole number of hundredths from 1 to 8639999"},
      {{"--bogus", "1", "--out", "x.png"}, "unrecognised argument '--bogus'"},
      {{"--rings", "1", "stray", "--out", "x.png"}, "unrecognised argument 'stray'"},
      {{"--rings", "1", "--out"}, "option '--out' needs a value"},
      {{"--rings"}, "option '--rings' needs a value"},
      // A last argument that takes no value is named for what it is, not as one missing it.
      {{"--rings", "1", "--bogus"}, "unrecognised argument '--bogus'"},
      {{"--bogus", "--help"}, "unrecognised argument '--bogus'"},
  };
  for (const Refusal& c : cases) {
    std::string shown;
    // Brackets show where each argument begins and ends in a failure message.
    for (const std::string& argument : c.arguments) shown += "[" + argument + "] ";
    SCOPED_TRACE(shown);
    std::string error;
    EXPECT_FALSE(parse_render_options(c.arguments, error).has_value());
    EXPECT_EQ(error, c.problem);
  }
}

TEST(RenderOptions, HelpAndVersionNeedNothingElse) {
  // The flag is true for help and false for version. --help before --bogus succeeds, while --bogus
  // before --help is refused above: arguments are judged from left to right, and help ends the
  // reading.
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"--rings", "3", "--help", "--bogus"}, true},
      {{"--version"}, false},
      {{"--out", "x.png", "--version"}, false},
  };
  for (const auto& [arguments, help] : cases) {
    SCOPED_TRACE(arguments.back());
    std::string error;
    const auto options = parse_render_options(arguments, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->help, help);
    EXPECT_EQ(options->version, !help);
  }
}

TEST(RenderOptions, ValuesAreTaken) {
  std::string error;
  const auto options = parse_render_options(
      {"--time", "07:15:30.25", "--step", "3", "--keys", "k", "--frames", "f", "--out", "x.png"},
      error);
  ASSERT_TRUE(options.has_value()) << error;
  // 7 hours and 15 minutes are 435 minutes, 26,130 seconds with the 30, and so 2,613,025
  // hundredths.
  EXPECT_EQ(options->start_hundredths, ((7 * 60 + 15) * 60 + 30) * 100 + 25);
  EXPECT_EQ(options->step_hundredths, 3);
  EXPECT_EQ(options->keys_file, "k");
  EXPECT_EQ(options->frames_dir, "f");
  EXPECT_EQ(options->out_file, "x.png");
  // Left empty rather than given a default, so the two ways of choosing keys stay distinguishable.
  EXPECT_FALSE(options->rings.has_value());
}

TEST(RenderOptions, HelpNamesEveryOption) {
  const std::string help = render_help_text();
  EXPECT_TRUE(help.starts_with(std::string(render_usage) + "\n"));
  for (const char* option : {"--time HH:MM:SS.CC", "--step N", "--rings N", "--keys FILE",
                             "--frames DIR", "--out FILE.png", "--help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // The choice that must be made is not shown as one that may be left out.
  EXPECT_NE(render_usage.find(" (--rings N | --keys FILE) "), std::string::npos);
}

// Completes the arguments with one ring and an output name; the error text is dropped.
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
    ASSERT_EQ(options.has_value(), c.hundredths.has_value());
    if (options) {
      EXPECT_EQ(options->start_hundredths, *c.hundredths);
    }
  }
}

TEST(RenderOptions, CountsTakeDigitsOnly) {
  // "0" is made of digits but lies below the smallest step, 1; the others fail on their sign.
  for (const char* step : {"-0", "-1", "+1", "0"}) {
    SCOPED_TRACE(step);
    EXPECT_FALSE(parsed({"--step", step}));
  }
  EXPECT_EQ(parsed({"--step", "55"})->step_hundredths, 55);
}

}  // namespace
}  // namespace vorella
