/*
 * Checks reading three levels from settings text and writing them back as bytes. The reader tests
 * run SettingsReader over bytes held in memory and compare the levels or the error; the writer
 * tests pin the exact spacing. The two sides meet in the round trips, where written lines and the
 * default file must come back unchanged. Reading accepts far more than writing produces, so the
 * case table holds hand-edited and damaged input as well.
 */
#include "settings/settings_format.h"

#include <gtest/gtest.h>

#include "support/memory_source.h"
#include "support/test_support.h"

namespace vorella {
namespace {

using testing::error_of;
using testing::read_file;

// Levels, or the error that reading them raises.
struct ReadResult {
  // Filled only when reading ends without an error, since a throw skips the assignment.
  std::optional<BackgroundLevels> levels;
  std::optional<RunError> error;
};

ReadResult read_levels(const std::string& bytes) {
  MemorySource source{bytes};
  ReadResult result;
  result.error =
      error_of([&] { result.levels = SettingsReader<MemorySource>(source).read_levels(); });
  return result;
}

struct ReaderCase {
  std::string name;
  std::string bytes;
  // Not compared when an error is expected, so such cases leave it at {}.
  BackgroundLevels levels;
  std::optional<RunError> error = std::nullopt;
};

// Spaces, commas and CR LF end a field, and a blank line or a missing value before a comma reads
// as 0. A lone line feed or tab is dropped without ending the field: 5, 12 and 40 on line feeds
// run together to 51240 and overflow. A number keeps its valid beginning, so 5abc is 5, and words
// are 0.
TEST(SettingsReader, Cases) {
  const std::string written = " 5            12            40 \r\n";
  // Halves round to the even neighbour: 12.5 gives 12, 13.5 gives 14, and 32767.5 gives 32768,
  // which overflows. Hex digits are a 16-bit pattern, so &HFFFF is -1. A type mark is checked
  // before the level's range: 40000% is a type mismatch, while 40000& passes its 32-bit mark and
  // then overflows the 16-bit level. Some literals are split after an escape so that the digits
  // behind it do not join it; the one with a NUL has to give its length of 7.
  const ReaderCase cases[] = {
      {"as written", written, {5, 12, 40}},
      {"three lines", "5\r\n12\r\n40\r\n", {5, 12, 40}},
      {"commas", "5,12,40", {5, 12, 40}},
      {"spaced commas", "5 , 12 ,40", {5, 12, 40}},
      {"no line end", "5 12 40", {5, 12, 40}},
      {"blank line between", "5\r\n\r\n12\r\n40\r\n", {5, 0, 12}},
      {"blank line first", "\r\n5\r\n12\r\n", {0, 5, 12}},
      {"empty field by comma", ",7,8", {0, 7, 8}},
      {"words", "red green blue", {0, 0, 0}},
      {"rounding to even", "12.5 13.5 0.5", {12, 14, 0}},
      {"rounding", "12.7,-2.5,-3.5", {13, -2, -4}},
      {"range ends", "32767 -32768 63", {32767, -32768, 63}},
      {"exponents", "1E2 2.5d1 +3e+0", {100, 25, 3}},
      {"hex and octal", "&HFFFF &O17 &777", {-1, 15, 511}},
      {"hex pattern", "&H8000 &h7fff &Hz", {-32768, 32767, 0}},
      {"marks accepted", "5! 6# 7% ", {5, 6, 7}},
      {"long mark", "8& 9@ 1.5@", {8, 9, 2}},
      {"at mark reads like a single", "2.5@,3@,&H10@", {2, 3, 16}},
      {"trailing junk", "5abc 6x7 7-", {5, 6, 7}},
      {"nul bytes dropped",
       std::string("1\0"
                   "2 3 4",
                   7),
       {12, 3, 4}},
      {"tab inside a field", "1\t2 3 4", {12, 3, 4}},
      {"line feed then cr inside a field", "1\n\r2 3 4", {12, 3, 4}},
      {"ctrl-z ends the file", "1 2 3\x1a", {1, 2, 3}},
      {"further lines ignored", "1 2 3 junk\r\nmore", {1, 2, 3}},
      {"level outside 0 to 63", "256,0,0", {256, 0, 0}},
      {"sign only", "- + 4", {0, 0, 4}},
      {"exponent letter without digits", "1E 2D+ 3", {1, 2, 3}},
      {"empty", "", {}, RunError::input_past_end},
      {"ctrl-z first",
       "\x1a"
       "1 2 3",
       {},
       RunError::input_past_end},
      {"two values", "5 12", {}, RunError::input_past_end},
      {"only spaces", "      ", {}, RunError::input_past_end},
      {"line feeds run together", "5\n12\n40\n", {}, RunError::overflow},
      {"tabs run together", "5\t12\t40", {}, RunError::overflow},
      {"line feeds with small values", "1\n2\n3\n", {}, RunError::input_past_end},
      {"just past the range", "32768 0 0", {}, RunError::overflow},
      {"rounds past the range", "32767.5 0 0", {}, RunError::overflow},
      {"large exponent", "1E5 0 0", {}, RunError::overflow},
      {"huge exponent", "1E999999999999 0 0", {}, RunError::overflow},
      {"hex beyond 16 bits", "&H10000 0 0", {}, RunError::overflow},
      {"integer mark on a real", "1.0% 0 0", {}, RunError::type_mismatch},
      {"integer mark out of range", "40000% 0 0", {}, RunError::type_mismatch},
      {"long mark on an exponent", "1E1& 0 0", {}, RunError::type_mismatch},
      {"long mark beyond 32 bits", "4294967296& 0 0", {}, RunError::type_mismatch},
      {"long mark in 32 bits", "40000& 0 0", {}, RunError::overflow},
  };
  for (const ReaderCase& c : cases) {
    const ReadResult result = read_levels(c.bytes);
    EXPECT_EQ(result.error, c.error) << c.name;
    if (!c.error) {
      EXPECT_EQ(result.levels, c.levels) << c.name;
    }
  }
}

TEST(SettingsReader, ThirdValueLineFeedsGiveRedThenEndOfFile) {
  // 1, 2, 3 on lines ended by line feeds read as red 123, then the file has ended.
  const std::string bytes = "1\n2\n3\n";
  MemorySource source{bytes};
  SettingsReader<MemorySource> reader(source);
  EXPECT_EQ(error_of([&] { reader.read_levels(); }), RunError::input_past_end);
  // The whole input is consumed before the error, so it comes from running out of bytes and not
  // from the joined first number.
  EXPECT_EQ(source.next, source.bytes.size());
}

// Length alone must not change a value: 100,000 leading zeros still give 7, a digit after as many
// zero decimals rounds to 0, and as many nines overflow instead of wrapping.
TEST(SettingsReader, LongFieldsInBoundedMemory) {
  EXPECT_EQ(read_levels(std::string(100'000, '0') + "7 1 2").levels, (BackgroundLevels{7, 1, 2}));
  EXPECT_EQ(read_levels("0." + std::string(100'000, '0') + "1 1 2").levels,
            (BackgroundLevels{0, 1, 2}));
  EXPECT_EQ(read_levels(std::string(100'000, '9') + " 1 2").error, RunError::overflow);
  EXPECT_EQ(read_levels(std::string(100'000, 'x') + " 1 2").levels, (BackgroundLevels{0, 1, 2}));
}

// A value is a minus or a space, its digits and one space, and the first two are padded to 14
// columns. So 5, 12, 40 takes 14 + 14 + 4 + 2 = 34 bytes, and three zeros take one less because
// the last value is shorter.
TEST(SettingsWriter, BytesOfTheLine) {
  EXPECT_EQ(format_settings_line({5, 12, 40}),
            " 5 " + std::string(11, ' ') + " 12 " + std::string(10, ' ') + " 40 \r\n");
  EXPECT_EQ(format_settings_line({5, 12, 40}).size(), 34u);
  EXPECT_EQ(format_settings_line({0, 0, 0}).size(), 33u);
  EXPECT_EQ(format_settings_line({63, 63, 63}).size(), 34u);
  EXPECT_EQ(format_settings_value(-4), "-4 ");
  const std::string extremes = format_settings_line({-32768, 32767, -1});
  EXPECT_EQ(extremes,
            "-32768 " + std::string(7, ' ') + " 32767 " + std::string(7, ' ') + "-1 \r\n");
  // The extremes are included because reading must accept whatever 16-bit levels writing can put
  // out, not only 0 to 63.
  for (BackgroundLevels levels : {BackgroundLevels{5, 12, 40}, BackgroundLevels{-32768, 32767, 0},
                                  BackgroundLevels{0, -7, 63}})
    EXPECT_EQ(read_levels(format_settings_line(levels)).levels, levels);
}

// Bytes are compared and not just levels, so a change of spacing in the data file fails here even
// if it reads the same.
TEST(SettingsWriter, DefaultFileIsOurOwnLine) {
  const std::string bytes = read_file(VORELLA_SOURCE_DIR "/data/VORELLA.INI");
  const ReadResult result = read_levels(bytes);
  ASSERT_TRUE(result.levels);
  EXPECT_EQ(format_settings_line(*result.levels), bytes);
}

}  // namespace
}  // namespace vorella
