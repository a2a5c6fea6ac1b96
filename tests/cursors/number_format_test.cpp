#include "cursors/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace kvx {
namespace {

struct FormatCase {
  const char* pattern;
  double value;
  const char* text;
};

TEST(FormatFloat, WritesEachPatternOfTheReadouts) {
  const FormatCase cases[] = {
      {"##0.0", 0.0, "0.0"},
      {"##0.0", 0.5, "0.5"},
      {"##0.0", 12.0, "12.0"},
      {"##0.0", 1234.56, "1234.6"},  // more integer digits than the pattern: written anyway
      {"##0.0", 0.25, "0.3"},        // an exact half goes away from zero, not to even
      {"##0.0", -0.25, "-0.3"},
      {"##0.0", -2.5, "-2.5"},
      {"##0.0", 9.96, "10.0"},        // the carry reaches the integer part
      {"##0.0", 999.95, "1000.0"},    // ... and adds a digit
      {"#.0000", 0.5, ".5000"},       // '#' writes no leading zero
      {"#.0000", 0.0, ".0000"},
      {"#.0000", 1.0, "1.0000"},
      {"#.0000", 16.384, "16.3840"},
      {"##0", 35.0, "35"},
      {"##0", 0.4, "0"},
      {"##0", 0.5, "1"},
      {"##0", 2.5, "3"},
      {"##0", -0.5, "-1"},
      {"##0", 1638400.0, "1638400"},  // no digit grouping
      {"##.000", 1.0, "1.000"},
      {"##.000", 0.5, ".500"},
      {"##.000", 163.84, "163.840"},
      {"###.00", 1.2, "1.20"},
      {"###.00", 1638.4, "1638.40"},
      {"###.00", 0.005, ".01"},
      {"##0.0000", 2000.0, "2000.0000"},
      {"##0.0000", 1000.0 / 1.5, "666.6667"},
      {"##0.0000", 0.06103515625, "0.0610"},
      {"##0.0000", 1e20, "100000000000000000000.0000"},
      {"##0.0000", 1e-300, "0.0000"},
      {"0.0#", 1.5, "1.5"},   // optional decimals are dropped when zero ...
      {"0.0#", 1.25, "1.25"}, // ... and kept when not
      {"0.##", 3.0, "3"},     // no fraction left: no separator either
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(FormatFloat(c.pattern, c.value, "."), c.text) << c.pattern << " " << c.value;
}

TEST(FormatFloat, RoundsTheDecimalValueNotItsBinaryApproximation) {
  // Each value is stored a little below its decimal half, and would round down if the binary
  // expansion were rounded.
  const FormatCase cases[] = {
      {"##.000", 1.0005, "1.001"},
      {"###.00", 1.005, "1.01"},
      {"#.0000", 1.00005, "1.0001"},
      {"##0.0000", 0.6103515624999999, "0.6104"},
      {"##0.0000", 1000.0 / (32768 * 50 * 0.001), "0.6104"},  // 1000 / 1638.4 as computed
      {"##0.0000", 1000.0 / (4096 * 0.5 * 0.001), "488.2813"},  // 1000 / 2.048
      {"##0.0", 0.15, "0.2"},
      {"##0.0", 0.35, "0.4"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(FormatFloat(c.pattern, c.value, "."), c.text) << c.pattern << " " << c.value;
}

TEST(FormatFloat, RoundsEveryDecimalHalfAwayFromZero) {
  // n / 100000 is the double nearest to a decimal with five places; with four decimals in the
  // pattern its text must be that decimal rounded half away from zero, by integer arithmetic.
  for (std::int64_t n = -300000; n <= 3000000; n += 7) {
    const double value = static_cast<double>(n) / 100000.0;
    const std::int64_t magnitude = n < 0 ? -n : n;
    const std::int64_t rounded = (magnitude + 5) / 10;  // in units of 0.0001
    const std::string fraction = std::to_string(10000 + rounded % 10000).substr(1);
    std::string expected(n < 0 && rounded != 0 ? "-" : "");
    expected += std::to_string(rounded / 10000);
    expected += '.';
    expected += fraction;
    ASSERT_EQ(FormatFloat("##0.0000", value, "."), expected) << n;
  }
}

TEST(FormatFloat, NegativeValueThatRoundsToZeroHasNoMinus) {
  EXPECT_EQ(FormatFloat("##0.0", -0.04, "."), "0.0");
  EXPECT_EQ(FormatFloat("##0", -0.4, "."), "0");
  EXPECT_EQ(FormatFloat("##0.0000", -1e-300, "."), "0.0000");
  EXPECT_EQ(FormatFloat("##0.0", -0.0, "."), "0.0");
  EXPECT_EQ(FormatFloat("##0.0", -0.05, "."), "-0.1");
}

TEST(FormatFloat, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(FormatFloat("##0.0000", 1000.0 / 1.5, ","), "666,6667");
  EXPECT_EQ(FormatFloat("#.0000", 0.5, ","), ",5000");
  EXPECT_EQ(FormatFloat("##0.0", 1.5, "\u066B"), "1\u066B5");  // a separator of two UTF-8 bytes
  EXPECT_EQ(FormatFloat("##0", 1234.0, ","), "1234");           // no separator without decimals
}

TEST(FormatFloat, ValuesWithoutDigits) {
  EXPECT_EQ(FormatFloat("##0.0", std::numeric_limits<double>::infinity(), "."), "INF");
  EXPECT_EQ(FormatFloat("##0.0", -std::numeric_limits<double>::infinity(), "."), "-INF");
  EXPECT_EQ(FormatFloat("##0.0", std::numeric_limits<double>::quiet_NaN(), "."), "NAN");
  EXPECT_EQ(FormatFloat("##0.0", std::numeric_limits<double>::max(), ".").size(), 311u);
}

}  // namespace
}  // namespace kvx
