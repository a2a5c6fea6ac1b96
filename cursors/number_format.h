#pragma once
// Decimal text of a number by a small digit pattern, the notation the readouts are written in:
//   '0'  a digit that is always written,
//   '#'  a digit that is written only when significant,
//   '.'  the place of the decimal separator.
// Integer digits beyond those of the pattern are written as needed. The value is rounded half
// away from zero to as many decimals as the pattern has after the point; fraction digits past
// the last '0' are dropped when they are trailing zeros, and the separator goes with them when
// no fraction digit is left. A negative value gets a leading '-', except when every written
// digit is zero: -0.04 with "##0.0" reads "0.0", not "-0.0". No digit grouping.
//
// Rounding works on the value's 15 significant decimal digits, not on its binary expansion:
// 1.0005 is stored slightly below 1.0005, yet with "0.000" it reads "1.001", as a user who
// typed or computed 1.0005 expects.
#include <string>
#include <string_view>

namespace kvx {

// Written for a value that is infinite or not a number, where no digits exist.
inline constexpr std::string_view kInfinityText = "INF";
inline constexpr std::string_view kNotANumberText = "NAN";

// The pattern consists of '0', '#' and at most one '.'; other characters are not supported.
// decimalSeparator is the user's (UTF-8, usually "." or ",").
std::string FormatFloat(std::string_view pattern, double value, std::string_view decimalSeparator);

}  // namespace kvx
