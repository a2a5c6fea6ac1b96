#include "cursors/number_format.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kvx {
namespace {

constexpr int kSignificantDigits = 15;

struct PatternShape {
  int minIntegerDigits = 0;  // '0' placeholders from the first '0' before the point up to it
  int decimals = 0;          // placeholders after the point: the rounding position
  int minDecimals = 0;       // fraction placeholders up to and including the last '0'
};

PatternShape ShapeOf(std::string_view pattern) {
  PatternShape shape;
  const std::size_t point = pattern.find('.');
  const std::string_view integer = pattern.substr(0, point);
  if (const std::size_t firstZero = integer.find('0'); firstZero != std::string_view::npos)
    shape.minIntegerDigits = static_cast<int>(integer.size() - firstZero);
  if (point != std::string_view::npos) {
    const std::string_view fraction = pattern.substr(point + 1);
    shape.decimals = static_cast<int>(fraction.size());
    if (const std::size_t lastZero = fraction.rfind('0'); lastZero != std::string_view::npos)
      shape.minDecimals = static_cast<int>(lastZero + 1);
  }
  assert(pattern.find_first_not_of("0#.") == std::string_view::npos);
  assert(point == std::string_view::npos || pattern.find('.', point + 1) == std::string_view::npos);
  return shape;
}

// The magnitude as digits d with value 0.d x 10^integerDigits, rounded to 15 significant digits.
struct DecimalDigits {
  std::string digits;
  int integerDigits = 0;
};

DecimalDigits SignificantDigits(double magnitude) {
  // "d.dddddddddddddde+XX": the shortest form with a fixed count of significant digits.
  std::array<char, 40> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const std::size_t e = text.find('e');
  DecimalDigits d;
  d.digits.reserve(kSignificantDigits);
  for (const char c : text.substr(0, e))
    if (c != '.') d.digits.push_back(c);
  int exponent = 0;
  const std::string_view exponentText = text.substr(e + 1);
  const char* first = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
  std::from_chars(first, exponentText.data() + exponentText.size(), exponent);
  d.integerDigits = exponent + 1;
  return d;
}

// Rounds half away from zero so that exactly `decimals` fraction digits remain, and pads the
// digits on the left so that integerDigits is at least zero.
void RoundToDecimals(DecimalDigits& d, int decimals) {
  const int keep = d.integerDigits + decimals;
  if (keep < 0) {  // even the first digit lies past the rounding position: the value is 0
    d.digits.assign(static_cast<std::size_t>(decimals), '0');
    d.integerDigits = 0;
    return;
  }
  if (d.integerDigits < 0) {
    d.digits.insert(0, static_cast<std::size_t>(-d.integerDigits), '0');
    d.integerDigits = 0;
  }
  const auto kept = static_cast<std::size_t>(d.integerDigits + decimals);
  if (kept >= d.digits.size()) {
    d.digits.resize(kept, '0');
    return;
  }
  const bool up = d.digits[kept] >= '5';
  d.digits.resize(kept);
  if (!up) return;
  for (std::size_t i = kept; i-- > 0;) {
    if (d.digits[i] != '9') {
      ++d.digits[i];
      return;
    }
    d.digits[i] = '0';
  }
  d.digits.insert(d.digits.begin(), '1');
  ++d.integerDigits;
}

}  // namespace

std::string FormatFloat(std::string_view pattern, double value, std::string_view decimalSeparator) {
  if (std::isnan(value)) return std::string(kNotANumberText);
  if (std::isinf(value)) {
    std::string text(value < 0 ? "-" : "");
    text += kInfinityText;
    return text;
  }

  const PatternShape shape = ShapeOf(pattern);
  DecimalDigits d = value == 0 ? DecimalDigits{"0", 1} : SignificantDigits(std::fabs(value));
  RoundToDecimals(d, shape.decimals);

  const std::string_view all(d.digits);
  std::string_view integer = all.substr(0, static_cast<std::size_t>(d.integerDigits));
  std::string_view fraction = all.substr(static_cast<std::size_t>(d.integerDigits));
  const bool zero = all.find_first_not_of('0') == std::string_view::npos;

  integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size()));
  while (fraction.size() > static_cast<std::size_t>(shape.minDecimals) && fraction.back() == '0')
    fraction.remove_suffix(1);

  std::string text;
  if (value < 0 && !zero) text.push_back('-');
  const int padding = shape.minIntegerDigits - static_cast<int>(integer.size());
  if (padding > 0) text.append(static_cast<std::size_t>(padding), '0');
  text.append(integer);
  if (!fraction.empty()) {
    text.append(decimalSeparator);
    text.append(fraction);
  }
  return text;
}

}  // namespace kvx
