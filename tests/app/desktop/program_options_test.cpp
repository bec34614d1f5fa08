/*
 * Checks how command-line arguments and the screensaver's window variable become an action and an
 * optional window id, how the text of an id is read, and what the help and version texts contain.
 * The first two tests run tables of cases, and the failing row's input is shown with a failure.
 */
#include "app/desktop/program_options.h"

#include <gtest/gtest.h>

#include "base/program_name.h"

namespace vorella {
namespace {

using Action = ProgramOptions::Action;

struct Case {
  std::vector<std::string_view> arguments;
  // Null means that the variable is unset, which the table keeps apart from an empty value.
  const char* screensaver_window;
  Action action;
  // Compared only when the action is run_show; in other rows it is a filler.
  std::optional<uint32_t> window_id;
};

// Order counts: --help before --bogus shows the help, --bogus before --help is refused, and the
// later of two window ids wins. An id of 0 is still an id, not the absence of one.
TEST(ProgramOptions, WhatTheScreensaverDaemonAndItsSettingsPass) {
  const Case cases[] = {
      {{}, nullptr, Action::run_show, std::nullopt},
      {{"--root"}, nullptr, Action::run_show, std::nullopt},
      {{"-root"}, nullptr, Action::run_show, std::nullopt},
      {{"--root"}, "0x400007", Action::run_show, 0x400007},
      {{"-root"}, "4194311", Action::run_show, 4194311},
      {{}, "0x400007", Action::run_show, 0x400007},
      // The daemon's variable may hold anything: what is no window id is passed over.
      {{"--root"}, "", Action::run_show, std::nullopt},
      {{"--root"}, "window", Action::run_show, std::nullopt},
      {{"--window-id", "0x3a00002"}, nullptr, Action::run_show, 0x3a00002},
      {{"-window-id", "0X3A00002"}, nullptr, Action::run_show, 0x3a00002},
      {{"--window-id=60817410"}, nullptr, Action::run_show, 60817410},
      {{"--window-id", "0"}, nullptr, Action::run_show, 0},
      // The option names the preview window; it wins over the daemon's variable.
      {{"--root", "--window-id", "0x3a00002"}, "0x400007", Action::run_show, 0x3a00002},
      {{"--window-id", "12", "--window-id", "13"}, nullptr, Action::run_show, 13},
      {{"--help"}, nullptr, Action::show_help, std::nullopt},
      {{"-help"}, nullptr, Action::show_help, std::nullopt},
      {{"-h"}, nullptr, Action::show_help, std::nullopt},
      {{"--root", "--help", "--bogus"}, nullptr, Action::show_help, std::nullopt},
      {{"--version"}, nullptr, Action::show_version, std::nullopt},
      {{"-version"}, nullptr, Action::show_version, std::nullopt},
      {{"--bogus"}, nullptr, Action::refuse, std::nullopt},
      {{"--fps"}, "0x400007", Action::refuse, std::nullopt},
      {{"---root"}, nullptr, Action::refuse, std::nullopt},
      {{"root"}, nullptr, Action::refuse, std::nullopt},
      {{""}, nullptr, Action::refuse, std::nullopt},
      {{"--"}, nullptr, Action::refuse, std::nullopt},
      {{"--bogus", "--help"}, nullptr, Action::refuse, std::nullopt},
      {{"--window-id"}, nullptr, Action::refuse, std::nullopt},
      {{"--window-id", "--root"}, nullptr, Action::refuse, std::nullopt},
      {{"--window-id", "0xzz"}, nullptr, Action::refuse, std::nullopt},
      {{"--window-id="}, nullptr, Action::refuse, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The brackets make an empty argument visible, as "[] ".
    for (auto argument : c.arguments) shown += "[" + std::string(argument) + "] ";
    // A null pointer must not reach the string concatenation, so an unset variable gets a text of
    // its own.
    SCOPED_TRACE(shown + (c.screensaver_window ? c.screensaver_window : "(unset)"));
    const ProgramOptions options = parse_program_options(c.arguments, c.screensaver_window);
    EXPECT_EQ(options.action, c.action);
    if (c.action == Action::run_show) {
      EXPECT_EQ(options.window_id, c.window_id);
    }
    // A problem text is present exactly when the arguments are refused.
    EXPECT_EQ(options.problem.empty(), c.action != Action::refuse) << options.problem;
  }
}

TEST(ProgramOptions, WindowIdsInDecimalOrHexadecimal) {
  // The limit is on the value, not the number of digits: 0x00000000ff is 255, while 4294967296,
  // one above the 32-bit maximum, gives nothing. The row of twenty nines exceeds 64 bits too, so a
  // sum that wrapped round could not pass unnoticed.
  const std::pair<std::string_view, std::optional<uint32_t>> cases[] = {
      {"0", 0},
      {"012", 12},  // leading zeros are decimal, not octal
      {"4294967295", UINT32_MAX},
      {"0xffffffff", UINT32_MAX},
      {"0x00000000ff", 255},
      {"0xAbC", 0xabc},
      {"4294967296", std::nullopt},
      {"0x100000000", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"1e3", std::nullopt},
      {"abc", std::nullopt},
      {"0x1g", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_window_id(text), expected) << text;
}

TEST(ProgramOptions, TextsNameTheProgramAndItsOptions) {
  EXPECT_TRUE(program_help_text().starts_with(std::string(program_usage) + "\n"));
  for (const char* option : {"--root", "--window-id ID", "--help", "--version"})
    EXPECT_NE(program_help_text().find(option), std::string::npos) << option;
  // VORELLA_VERSION is a string literal, joined to its neighbours at compile time.
  EXPECT_EQ(program_version_text("vorella"), "vorella " VORELLA_VERSION "\n");
  EXPECT_EQ(program_version_text("vorella-render"), "vorella-render " VORELLA_VERSION "\n");
}

}  // namespace
}  // namespace vorella
