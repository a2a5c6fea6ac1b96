/*
 * Checks the CSV writer's time and row output. SecondsDecimals picks how many decimals a sample
 * period in nanoseconds needs, and SecondsText prints a nanosecond time with that many. CsvText
 * writes a header, then one row per sample, or, with its flag set, one row per change of value.
 */
#include "export/csv_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kvx {
namespace {

// Each tenfold longer period drops one decimal: 500 ns needs 7 (0.0000005 s), 1 ns needs 9, and 1
// s needs none.
TEST(CsvSeconds, ExactDecimalsForEveryPeriod) {
  EXPECT_EQ(SecondsDecimals(500), 7);
  EXPECT_EQ(SecondsDecimals(5000), 6);
  EXPECT_EQ(SecondsDecimals(50000), 5);
  EXPECT_EQ(SecondsDecimals(500000), 4);
  EXPECT_EQ(SecondsDecimals(1), 9);
  EXPECT_EQ(SecondsDecimals(1'000'000'000), 0);

  struct Case {
    std::uint64_t ns;
    int decimals;
    const char* text;
  };
  // Worked figures: 1048575 × 500 = 524287500 ns prints as 0.5242875 with 7 decimals, and 32767 ×
  // 500000 = 16383500000 ns prints as 16.3835 with 4.
  const Case cases[] = {
      {0, 7, "0.0000000"},
      {500, 7, "0.0000005"},
      {1500, 7, "0.0000015"},
      {1048575ull * 500, 7, "0.5242875"},          // the last sample of the largest file, 2 MHz
      {32767ull * 500000, 4, "16.3835"},           // 2 kHz
      {3 * 5000, 6, "0.000015"},
      {7 * 50000, 5, "0.00035"},
      {2'000'000'000, 0, "2"},
      {123'456'789'012, 9, "123.456789012"},
  };
  for (const Case& c : cases) EXPECT_EQ(SecondsText(c.ns, c.decimals), c.text) << c.ns;
}

TEST(CsvText, OneRowPerSampleOrPerChange) {
  // The rows show that channel N is bit 8 - N: 0x80 sets ch1, 0x41 sets ch2 and ch8, and 0xC1 sets
  // ch1, ch2 and ch8.
  const std::vector<Sample> samples{0x80, 0x80, 0x41, 0x41, 0xC1};
  const char header[] = "time_s,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8\n";
  EXPECT_EQ(CsvText(500, samples, false), std::string(header) +
                                              "0.0000000,1,0,0,0,0,0,0,0\n"
                                              "0.0000005,1,0,0,0,0,0,0,0\n"
                                              "0.0000010,0,1,0,0,0,0,0,1\n"
                                              "0.0000015,0,1,0,0,0,0,0,1\n"
                                              "0.0000020,1,1,0,0,0,0,0,1\n");
  // Repeated samples are dropped, and each kept row keeps its own time: the third sample at 5000
  // ns shows as 0.000010.
  EXPECT_EQ(CsvText(5000, samples, true), std::string(header) +
                                              "0.000000,1,0,0,0,0,0,0,0\n"
                                              "0.000010,0,1,0,0,0,0,0,1\n"
                                              "0.000020,1,1,0,0,0,0,0,1\n");
  // A capture that never changes keeps its first row.
  const std::string constant = CsvText(500000, std::vector<Sample>(4096, 0x3C), true);
  EXPECT_EQ(constant, std::string(header) + "0.0000,0,0,1,1,1,1,0,0\n");
}

TEST(CsvText, RowCountsOfALargeCapture) {
  std::vector<Sample> samples(32768);
  // i / 10 steps every tenth index, so 32768 samples form ceil(32768 / 10) = 3277 runs. The
  // expected counts add one line for the header.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<Sample>(i / 10);
  const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  EXPECT_EQ(lines(CsvText(50000, samples, false)), 32768 + 1);
  EXPECT_EQ(lines(CsvText(50000, samples, true)), 3277 + 1);  // a change every tenth sample
}

}  // namespace
}  // namespace kvx
