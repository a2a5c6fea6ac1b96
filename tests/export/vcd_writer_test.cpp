/*
 * Checks the VCD text export. VcdTimescaleFor turns a sample period in nanoseconds into a unit and
 * a step count. VcdText writes a fixed header declaring eight one-bit wires, then the initial
 * values in a $dumpvars block at #0. After that it writes one line for each instant where a
 * channel changes, and it ends with a bare timestamp where the capture ends. Expected outputs are
 * compared as whole strings, so symbol order, spacing and line breaks are all part of what is
 * checked.
 */
#include "export/vcd_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvx {
namespace {

struct TimescaleCase {
  std::uint32_t periodNs;
  VcdTimescale expected;
};

// In each expected value the unit times the count equals the period. For example, 500 ns becomes a
// 100 ns unit with 5 steps per sample. 3'000'000'000 ns stays at 1 s with 3 steps, because no
// coarser unit divides it, and it needs the u suffix because it exceeds a signed 32-bit int.
TEST(VcdTimescale, IsTheCoarsestUnitThatDividesThePeriod) {
  const TimescaleCase cases[] = {
      {500, {100, "ns", 5}},      // 2 MHz
      {5000, {1, "us", 5}},       // 200 kHz
      {50000, {10, "us", 5}},     // 20 kHz
      {500000, {100, "us", 5}},   // 2 kHz
      {1, {1, "ns", 1}},
      {3, {1, "ns", 3}},
      {2000, {1, "us", 2}},
      {1'000'000'000, {1, "s", 1}},
      {3'000'000'000u, {1, "s", 3}},
      {20'000'000, {10, "ms", 2}},
  };
  // The period is streamed into the failure message so a failing row can be identified.
  for (const TimescaleCase& c : cases) EXPECT_EQ(VcdTimescaleFor(c.periodNs), c.expected) << c.periodNs;
}

const char kHeader100ns[] =
    "$version korvex-cli 1.0.21 $end\n"
    "$timescale 100 ns $end\n"
    "$scope module korvex $end\n"
    "$var wire 1 ! ch1 $end\n"
    "$var wire 1 \" ch2 $end\n"
    "$var wire 1 # ch3 $end\n"
    "$var wire 1 $ ch4 $end\n"
    "$var wire 1 % ch5 $end\n"
    "$var wire 1 & ch6 $end\n"
    "$var wire 1 ' ch7 $end\n"
    "$var wire 1 ( ch8 $end\n"
    "$upscope $end\n"
    "$enddefinitions $end\n";

// Only the first "100 ns" is replaced, six characters long, so this depends on the header holding
// that text exactly once.
std::string WithTimescale(const std::string& timescale) {
  std::string header = kHeader100ns;
  return header.replace(header.find("100 ns"), 6, timescale);
}

TEST(VcdText, ASmallCaptureExactly) {
  // Channel 1 is bit 7; the changes of one instant share a line, in channel order.
  const std::vector<Sample> samples{0x80, 0x80, 0x41, 0x41, 0xC1, 0x00};
  // At 500 ns a sample lasts 5 steps, so sample i is at #5i. 0x41 at #10 sets bits 6 and 0 (ch2
  // and ch8) and clears ch1. 0xC1 at #20 adds ch1 back. 0x00 at #25 clears all three. The end is 6
  // samples times 5, which is #30.
  EXPECT_EQ(VcdText(500, samples), std::string(kHeader100ns) +
                                       "#0\n"
                                       "$dumpvars 1! 0\" 0# 0$ 0% 0& 0' 0( $end\n"
                                       "#10 0! 1\" 1(\n"
                                       "#20 1!\n"
                                       "#25 0! 0\" 0(\n"
                                       "#30\n");
}

TEST(VcdText, OnlyTheEndFollowsAConstantCaptureOrASingleSample) {
  const std::string initial = "#0\n$dumpvars 0! 1\" 0# 1$ 0% 1& 0' 1( $end\n";
  // 0x55 alternates the bits starting from a low bit 7, which gives the initial values 0 1 0 1 and
  // so on. 1000 samples at 5 steps each end at #5000, and a single sample at 500 ns ends at #5.
  EXPECT_EQ(VcdText(5000, std::vector<Sample>(1000, 0x55)),
            WithTimescale("1 us") + initial + "#5000\n");
  EXPECT_EQ(VcdText(500, std::vector<Sample>{0x55}), std::string(kHeader100ns) + initial + "#5\n");
}

TEST(VcdText, TimestampsCountStepsOfTheTimescale) {
  // 2 kHz: 5 steps of 100 us a sample; the last timestamp is where the capture ends.
  std::vector<Sample> samples(32768, 0x00);
  samples[32767] = 0x01;
  const std::string text = VcdText(500000, samples);
  EXPECT_NE(text.find("$timescale 100 us $end\n"), std::string::npos);
  // The last sample, index 32767, sits at 32767 × 5 = 163835 and raises bit 0, which is ch8 with
  // the symbol (. The capture ends at 32768 × 5 = 163840.
  const std::string tail = "#163835 1(\n#163840\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(VcdText, EveryChannelChangingAtOnceStaysOnOneLine) {
  // 0x00, then 0xFF, then 0x00 flips all eight bits at #5 and again at #10. Each instant must
  // still be written as a single line.
  const std::vector<Sample> samples{0x00, 0xFF, 0x00};
  const std::string text = VcdText(500, samples);
  EXPECT_NE(text.find("\n#5 1! 1\" 1# 1$ 1% 1& 1' 1(\n#10 0! 0\" 0# 0$ 0% 0& 0' 0(\n#15\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kvx
