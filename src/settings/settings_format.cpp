/*
 * Writes the three levels as one line of text and reads a number back one character at a time.
 * SettingsNumberScanner is a state machine: feed moves it from stage to stage and only collects
 * digits, signs, the exponent and a possible type mark. finish then converts what was collected,
 * checks it against the mark and the 16-bit range, and raises a run error where it does not fit.
 * It is therefore to be called after the last character has been fed.
 */
#include "settings/settings_format.h"

#include <cmath>
#include <cstdlib>

namespace vorella {

namespace {

// Digits past this count are not stored; add_digit keeps only their effect on the scale.
constexpr size_t max_significant_digits = 800;
// Far above the limits finish tests, so a capped value is still refused, yet small enough that
// another step of times 16 cannot overflow 64 bits.
constexpr uint64_t radix_saturation = 1ULL << 40;
// The cap keeps the multiplication by ten in feed from overflowing on a long row of exponent
// digits.
constexpr int64_t exponent_saturation = 1'000'000;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_octal(char c) {
  return c >= '0' && c <= '7';
}
int hex_digit(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
// D works as E does, since finish writes its own e: 1D2 reads as 100.
bool is_exponent_letter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

}  // namespace

// The first character is the place of the sign: 5 becomes " 5 " and -5 becomes "-5 ".
std::string format_settings_value(int16_t value) {
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(std::abs(static_cast<int32_t>(value)));
  text += ' ';
  return text;
}

std::string format_settings_line(const BackgroundLevels& levels) {
  std::string line;
  for (int16_t value : {levels.red, levels.green, levels.blue}) {
    // Pads to the next multiple of 14: after " 5 " come 11 spaces, so the fields start at offsets
    // 0, 14 and 28. A field has at most 7 characters and cannot run into the next.
    if (!line.empty()) line.append(14 - line.size() % 14, ' ');
    line += format_settings_value(value);
  }
  line += "\r\n";
  return line;
}

// Stores the digits without their point and counts the point's place in decimal_shift_: "12.5"
// leaves "125" and -1. Leading zeros are not stored, but in a fraction they still shift, so "0.05"
// leaves "5" and -2.
void SettingsNumberScanner::add_digit(char c, bool in_fraction) {
  has_number_ = true;
  if (significant_.empty() && c == '0') {
    if (in_fraction) --decimal_shift_;
    return;
  }
  if (significant_.size() < max_significant_digits) {
    significant_.push_back(c);
    if (in_fraction) --decimal_shift_;
  } else if (!in_fraction) {
    ++decimal_shift_;  // digits beyond the kept ones only scale an integer part
  }
}

// The character that ends the number is kept whatever it is; finish acts only on % and &.
void SettingsNumberScanner::end_number(char next) {
  stage_ = Stage::done;
  type_mark_ = next;
}

void SettingsNumberScanner::feed(char c) {
  switch (stage_) {
    case Stage::start:
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        stage_ = Stage::sign;
      } else if (is_digit(c)) {
        add_digit(c, false);
        stage_ = Stage::integer;
      } else if (c == '.') {
        has_point_or_exponent_ = true;
        stage_ = Stage::fraction;
      } else if (c == '&') {
        is_radix_ = true;
        // Set without any digit, so that finish goes on to the radix value even for a bare
        // ampersand.
        has_number_ = true;
        stage_ = Stage::ampersand;
      } else {
        stage_ = Stage::done;
      }
      return;
    case Stage::sign:
      if (is_digit(c)) {
        add_digit(c, false);
        stage_ = Stage::integer;
      } else if (c == '.') {
        has_point_or_exponent_ = true;
        stage_ = Stage::fraction;
      } else {
        // An ampersand behind a sign also ends up here: "-&H10" holds no number and finish returns
        // 0.
        stage_ = Stage::done;
      }
      return;
    case Stage::integer:
    case Stage::fraction:
      if (is_digit(c)) {
        add_digit(c, stage_ == Stage::fraction);
      } else if (c == '.' && stage_ == Stage::integer) {
        has_point_or_exponent_ = true;
        stage_ = Stage::fraction;
      } else if (is_exponent_letter(c) && has_number_) {
        // A lone point has brought no digit yet, so in ".e5" the letter ends the scan and the
        // result is 0.
        stage_ = Stage::exponent_mark;
      } else {
        end_number(c);
      }
      return;
    case Stage::exponent_mark:
    case Stage::exponent_sign:
      if (is_digit(c)) {
        has_point_or_exponent_ = true;
        exponent_ = c - '0';
        stage_ = Stage::exponent;
      } else if (stage_ == Stage::exponent_mark && (c == '+' || c == '-')) {
        exponent_negative_ = c == '-';
        stage_ = Stage::exponent_sign;
      } else {
        stage_ = Stage::done;  // an exponent letter without digits is not part of the number
      }
      return;
    case Stage::exponent:
      if (is_digit(c))
        exponent_ = std::min(exponent_ * 10 + (c - '0'), exponent_saturation);
      else
        end_number(c);
      return;
    case Stage::ampersand:
      if (c == 'H' || c == 'h') {
        stage_ = Stage::hex;
      } else if (c == 'O' || c == 'o') {
        stage_ = Stage::octal;
      } else if (is_octal(c)) {
        // Without a letter the digits are octal: "&17" reads as 15, the same as "&O17".
        radix_value_ = static_cast<uint64_t>(c - '0');
        stage_ = Stage::octal;
      } else {
        end_number(c);
      }
      return;
    case Stage::hex:
      if (hex_digit(c) >= 0)
        radix_value_ =
            std::min(radix_value_ * 16 + static_cast<uint64_t>(hex_digit(c)), radix_saturation);
      else
        end_number(c);
      return;
    case Stage::octal:
      if (is_octal(c))
        radix_value_ =
            std::min(radix_value_ * 8 + static_cast<uint64_t>(c - '0'), radix_saturation);
      else
        end_number(c);
      return;
    case Stage::done:
      return;
  }
}

std::string SettingsNumberScanner::mark_detail() const {
  return std::string(settings_file_name) + ": the type mark '" + type_mark_ +
         "' does not suit the number before it";
}

int16_t SettingsNumberScanner::finish() {
  if (!has_number_) return 0;
  double value;
  // &HFFFF gives -1, while &H10000 stays 65536 and fails the range test at the end.
  if (is_radix_) {
    // Up to 16 bits the digits are a signed 16-bit pattern.
    value = radix_value_ <= 0xFFFF ? static_cast<int16_t>(static_cast<uint16_t>(radix_value_))
                                   : static_cast<double>(radix_value_);
  } else if (significant_.empty()) {
    value = 0.0;
  } else {
    // "12.5e1" has the digits 125, shift -1 and exponent 1, which makes 125e0. The text for strtod
    // contains no point, so the locale's decimal sign does not matter.
    const int64_t power = decimal_shift_ + (exponent_negative_ ? -exponent_ : exponent_);
    const std::string text = significant_ + "e" + std::to_string(power);
    value = std::strtod(text.c_str(), nullptr);
    if (negative_) value = -value;
  }
  // The written form counts, not the value: "5.0%" is refused although 5.0 is whole.
  const bool fractional_form = has_point_or_exponent_;
  if (type_mark_ == '%' && (fractional_form || value < -32768.0 || value > 32767.0))
    raise_run_error(RunError::type_mismatch, mark_detail());
  if (type_mark_ == '&' && (fractional_form || value < -2147483648.0 || value > 2147483647.0))
    raise_run_error(RunError::type_mismatch, mark_detail());
  // '!', '#' and '@' mark a real and change nothing.
  const double rounded = std::nearbyint(value);
  // The range is tested after rounding, which by default takes halves to the even neighbour: 2.5
  // becomes 2, 32767.4 passes as 32767, and 32767.5 becomes 32768 and is refused. An infinity from
  // a huge exponent fails here as well.
  if (!(rounded >= -32768.0 && rounded <= 32767.0))
    raise_run_error(RunError::overflow,
                    std::string(settings_file_name) + ": a level lies outside -32768 to 32767");
  return static_cast<int16_t>(rounded);
}

}  // namespace vorella
