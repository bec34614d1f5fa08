#pragma once

#include <string>
#include <string_view>

#include "base/run_error.h"
#include "base/text_file_source.h"
#include "state/show_state.h"

namespace vorella {

inline constexpr const char* settings_file_name = "VORELLA.INI";

// The one line that the settings file holds: three values in zones of 14, then CR LF.
std::string format_settings_line(const BackgroundLevels& levels);

// One value as written: a sign byte (space or minus), the digits, a trailing space.
std::string format_settings_value(int16_t value);

// Reads the number at the start of a field, fed one byte at a time so that a field of any
// length takes bounded memory. Whitespace inside the field is left out by the caller.
class SettingsNumberScanner {
 public:
  void feed(char c);
  // The value, rounded to even; raises type mismatch or overflow.
  int16_t finish();

 private:
  enum class Stage {
    start,
    sign,
    integer,
    fraction,
    exponent_mark,
    exponent_sign,
    exponent,
    ampersand,
    hex,
    octal,
    done
  };

  void end_number(char next);
  std::string mark_detail() const;
  void add_digit(char c, bool in_fraction);

  Stage stage_ = Stage::start;
  bool negative_ = false;
  bool has_number_ = false;
  bool has_point_or_exponent_ = false;
  std::string significant_;    // decimal digits without leading zeros, bounded
  int64_t decimal_shift_ = 0;  // power of ten applied to the significant digits
  bool exponent_negative_ = false;
  int64_t exponent_ = 0;
  uint64_t radix_value_ = 0;  // saturates above 32 bits
  bool is_radix_ = false;
  char type_mark_ = 0;
};

// Reads the three levels from a byte source with peek() and get() (-1 at the physical end).
// Byte 1A is the end of the file; nothing after it is read.
template <class Source>
class SettingsReader {
 public:
  explicit SettingsReader(Source& source) : source_(source) {}

  BackgroundLevels read_levels() {
    BackgroundLevels levels;
    levels.red = read_value();
    levels.green = read_value();
    levels.blue = read_value();
    return levels;
  }

 private:
  static constexpr int end_of_file = TextFileSource<Source>::end_of_file;

  int peek() { return source_.peek(); }
  int get() { return source_.get(); }
  void skip_spaces() {
    while (peek() == ' ') get();
  }

  int16_t read_value() {
    skip_spaces();
    if (peek() == end_of_file)
      raise_run_error(RunError::input_past_end,
                      std::string(settings_file_name) + ": the file ends before its three levels");
    SettingsNumberScanner number;
    for (;;) {
      const int byte = peek();
      if (byte == end_of_file || byte == ' ' || byte == ',' || byte == '\r') break;
      get();
      if (byte == '\n') {
        // A line feed stays in the field; a carriage return right behind it is dropped.
        if (peek() == '\r') get();
        continue;
      }
      // Bytes 00 are dropped; tabs and line feeds are passed over by the number.
      if (byte != 0 && byte != '\t') number.feed(static_cast<char>(byte));
    }
    consume_delimiter();
    return number.finish();
  }

  void consume_delimiter() {
    const int byte = get();
    if (byte == ' ') {
      skip_spaces();
      const int next = peek();
      if (next == ',') {
        get();
      } else if (next == '\r') {
        get();
        if (peek() == '\n') get();
      }
    } else if (byte == '\r') {
      if (peek() == '\n') get();
    }
  }

  TextFileSource<Source> source_;
};

}  // namespace vorella
