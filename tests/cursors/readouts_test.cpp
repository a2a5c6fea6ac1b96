/*
 * Tests the readout texts that turn a cursor's pixel distance into a time and a frequency with
 * unit, from a frequency index, a zoom and a decimal separator. SnapToSample first rounds the
 * pixels to whole samples at the zoom, so the cases of kReadouts at 100 % are reused at 200, 400
 * and 800 % by multiplying x. A second check rebuilds every text in integers from kRates and
 * FixedText and sweeps x from -100 to 40000 at each rate and zoom against TimeText and
 * FrequencyText. PairPanelAt is checked separately: it finds which pair panel of the status bar an
 * x falls in.
 */
#include "cursors/readouts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace kvx {
namespace {

// Frequency indices 0 to 3; kRates below gives their sample periods of 500, 5000, 50000 and 500000
// ns.
constexpr std::int32_t k2MHz = 0, k200kHz = 1, k20kHz = 2, k2kHz = 3;

struct ReadoutCase {
  std::int32_t frequencyIndex;
  std::int32_t x;
  const char* time;
  const char* frequency;
};

// At 100 %, where an x distance in pixels is a number of samples.
constexpr ReadoutCase kReadouts[] = {
    {k2MHz, 0, "0.0 us", "INF"},
    {k2MHz, 1, "0.5 us", "2000.0000 kHz"},
    {k2MHz, 3, "1.5 us", "666.6667 kHz"},
    {k2MHz, 24, "12.0 us", "83.3333 kHz"},
    {k2MHz, 2000, "1.0000 ms", "1000.0000 Hz"},
    {k2MHz, 4096, "2.0480 ms", "488.2813 Hz"},  // an exact decimal half in the frequency
    {k2MHz, 32768, "16.3840 ms", "61.0352 Hz"},
    {k200kHz, 7, "35 us", "28.5714 kHz"},
    {k200kHz, 200, "1.000 ms", "1000.0000 Hz"},
    {k200kHz, 32768, "163.840 ms", "6.1035 Hz"},
    {k20kHz, 3, "150 us", "6.6667 kHz"},
    {k20kHz, 24, "1.20 ms", "833.3333 Hz"},
    {k20kHz, 32768, "1638.40 ms", "0.6104 Hz"},  // 1.6384 s stays in ms: one step up only
    {k2kHz, 1, "0.5 ms", "2000.0000 Hz"},
    {k2kHz, 2000, "1.0000 s", "1.0000 Hz"},
    {k2kHz, 32768, "16.3840 s", "0.0610 Hz"},
};

TEST(Readouts, TimeAndFrequencyTextsAt100Percent) {
  // At 100 % x is a sample count, so k2MHz with x 3 is 3 × 500 ns = 1.5 us and 1 / 1.5 us =
  // 666.6667 kHz; x 0 has no period, hence INF.
  for (const ReadoutCase& c : kReadouts) {
    EXPECT_EQ(TimeText(c.x, c.frequencyIndex, 1, "."), c.time) << c.frequencyIndex << " " << c.x;
    EXPECT_EQ(FrequencyText(c.x, c.frequencyIndex, 1, "."), c.frequency)
        << c.frequencyIndex << " " << c.x;
  }
}

// x × zoom pixels snap back to x samples, so every row of kReadouts must read the same at every
// zoom.
TEST(Readouts, EveryZoomGivesTheSameTextsForTheSameSamples) {
  for (const std::int32_t zoom : {2, 4, 8}) {
    for (const ReadoutCase& c : kReadouts) {
      EXPECT_EQ(TimeText(c.x * zoom, c.frequencyIndex, zoom, "."), c.time) << zoom << " " << c.x;
      EXPECT_EQ(FrequencyText(c.x * zoom, c.frequencyIndex, zoom, "."), c.frequency)
          << zoom << " " << c.x;
    }
  }
  EXPECT_EQ(TimeText(7, k2MHz, 2, "."), "1.5 us");  // 7 snaps to 6 at 200 %
  EXPECT_EQ(FrequencyText(1, k2MHz, 2, "."), "INF");  // one pixel snaps to no sample at all
}

TEST(Readouts, NegativePositionsGiveNegativeTimes) {
  EXPECT_EQ(TimeText(-5, k2MHz, 1, "."), "-2.5 us");
  EXPECT_EQ(TimeText(-1, k2MHz, 1, "."), "-0.5 us");
  EXPECT_EQ(TimeText(-7, k200kHz, 1, "."), "-35 us");
  EXPECT_EQ(TimeText(-5000, k2MHz, 1, "."), "-2500.0 us");  // only times upward of 1000 step up
  EXPECT_EQ(TimeText(-13, k2MHz, 8, "."), "-0.5 us");  // -13 snaps toward zero to -8: one sample
  EXPECT_EQ(FrequencyText(-24, k2MHz, 1, "."), "INF");
  // A partner switched on but not placed counts at -1: X at 100 is 101 samples from it.
  EXPECT_EQ(TimeText(PairDistance(100, kCursorNotPlaced), k2MHz, 1, "."), "50.5 us");
}

// Indices outside 0 to 3 write only the unit for a time, still switching from us to ms at 32768
// samples, while the frequency is worked out as if a sample were 500 ns.
TEST(Readouts, UnknownFrequencyIndexMeasuresHalfMicroseconds) {
  for (const std::int32_t index : {4, 255, -1}) {
    EXPECT_EQ(TimeText(3, index, 1, "."), " us");
    EXPECT_EQ(TimeText(32768, index, 1, "."), " ms");
    EXPECT_EQ(FrequencyText(3, index, 1, "."), "666.6667 kHz");
    EXPECT_EQ(FrequencyText(2000, index, 1, "."), "1000.0000 Hz");
  }
}

// Only the separator changes; digits, decimals and units stay as with a point.
TEST(Readouts, CommaDecimalSeparator) {
  EXPECT_EQ(TimeText(3, k2MHz, 1, ","), "1,5 us");
  EXPECT_EQ(TimeText(32768, k20kHz, 1, ","), "1638,40 ms");
  EXPECT_EQ(FrequencyText(3, k2MHz, 1, ","), "666,6667 kHz");
  EXPECT_EQ(FrequencyText(32768, k2kHz, 1, ","), "0,0610 Hz");
}

// Rounds to the nearest multiple of the zoom, halves toward zero: 6 at 400 % is 1.5 steps and
// gives 4, -6 gives -4. At the top of int32 the multiple above does not fit, so 2147483647 at 800
// % gives the one below.
TEST(SnapToSample, RoundsToTheNearestBoundaryOfTheZoom) {
  struct Case { std::int32_t x, zoom, snapped; } cases[] = {
      {7, 1, 7}, {-7, 1, -7}, {0, 1, 0},
      {7, 2, 6}, {6, 2, 6}, {-7, 2, -6}, {-1, 2, 0},
      {6, 4, 4}, {7, 4, 8}, {5, 4, 4}, {-7, 4, -4}, {-6, 4, -4},
      {12, 8, 8}, {13, 8, 16}, {-13, 8, -8}, {-12, 8, -8}, {-4, 8, 0},
      {std::numeric_limits<std::int32_t>::max(), 8, std::numeric_limits<std::int32_t>::max() - 7},
      {std::numeric_limits<std::int32_t>::min(), 8, std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapToSample(c.x, c.zoom), c.snapped) << c.x << " at " << c.zoom;
}

// Summed widths put panel 5 at 330 to 420, 6 at 420 to 510 and 7 at 510 to 600. An x hits a panel
// only strictly between its edges, so 420 hits none and 421 hits panel 6, X-Z.
TEST(PairPanelAt, HitsThePairPanelsByTheirEdgesExcluded) {
  // The status bar's panel widths; the pair panels are 5, 6 and 7.
  const std::array<std::int32_t, 10> widths{60, 60, 70, 70, 70, 90, 90, 90, 100, 70};
  std::array<std::int32_t, 11> edges{};
  for (std::size_t i = 0; i < widths.size(); ++i) edges[i + 1] = edges[i] + widths[i];
  for (std::int32_t x = -5; x < edges.back() + 5; ++x) {
    std::optional<CursorPair> expected;
    for (const PairPanel& p : kPairPanels) {
      const auto panel = static_cast<std::size_t>(p.Panel);
      if (x > edges[panel] && x < edges[panel + 1]) expected = p.Pair;
    }
    EXPECT_EQ(PairPanelAt(x), expected) << x;
  }
  EXPECT_EQ(PairPanelAt(420), std::nullopt);
  EXPECT_EQ(PairPanelAt(421), CursorPair::XZ);
}

// Exact reference of a readout, in integers: nanoseconds per sample by frequency index, and
// the decimals and leading-zero rule of each unit's pattern.
struct Unit { std::int64_t nanoseconds; const char* text; int decimals; bool leadingZero; };
struct Rate { std::int64_t period; std::array<Unit, 2> units; };
// Per index, a small unit and the one above it: index 0 writes us with one decimal ("1.5 us")
// below 1 ms, then ms with four ("2.0480 ms").
constexpr std::array<Rate, 4> kRates{{
    {500, {{{1000, " us", 1, true}, {1000000, " ms", 4, false}}}},
    {5000, {{{1000, " us", 0, true}, {1000000, " ms", 3, false}}}},
    {50000, {{{1000, " us", 0, true}, {1000000, " ms", 2, false}}}},
    {500000, {{{1000000, " ms", 1, true}, {1000000000, " s", 4, false}}}},
}};

// scaled counts steps of 10^-decimals. The fraction is padded by writing unit plus remainder and
// dropping its leading 1: 5 with four decimals gives "10005", hence "0005". Without leadingZero, a
// zero integer part is left out.
std::string FixedText(std::int64_t scaled, int decimals, bool leadingZero) {
  std::int64_t unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  const std::int64_t magnitude = scaled < 0 ? -scaled : scaled;
  std::string text = scaled < 0 ? "-" : "";
  if (magnitude / unit != 0 || leadingZero) text += std::to_string(magnitude / unit);
  if (decimals > 0) {
    text += '.';
    text += std::to_string(unit + magnitude % unit).substr(1);
  }
  return text;
}

TEST(Readouts, SweepMatchesExactArithmeticAtEveryRateAndZoom) {
  for (std::int32_t index = 0; index < 4; ++index) {
    const Rate& rate = kRates[static_cast<std::size_t>(index)];
    for (const std::int32_t zoom : {1, 2, 4, 8}) {
      for (std::int32_t x = -100; x <= 40000; ++x) {
        // Whole samples from the snapped position; the assert below checks that the snap lands on
        // a multiple of the zoom.
        const std::int64_t samples = SnapToSample(x, zoom) / zoom;
        ASSERT_EQ(SnapToSample(x, zoom) % zoom, 0);
        const std::int64_t ns = samples * rate.period;

        // Steps up once the time reaches 1000 small units, 1 ms at index 0; negative times never
        // step up.
        const bool up = ns >= 1000 * rate.units[0].nanoseconds;
        const Unit& unit = rate.units[up ? 1 : 0];
        std::int64_t pow10 = 1;
        for (int i = 0; i < unit.decimals; ++i) pow10 *= 10;
        // The pattern always has decimals enough for a whole number of samples.
        ASSERT_EQ(ns * pow10 % unit.nanoseconds, 0) << index << " " << x;
        // With index 0 and x 3: 1500 ns × 10 / 1000 = 15, written "1.5" and then " us".
        const std::string time = FixedText(ns * pow10 / unit.nanoseconds, unit.decimals,
                                           unit.leadingZero) + unit.text;
        ASSERT_EQ(TimeText(x, index, zoom, "."), time) << index << " " << zoom << " " << x;

        // Zero or negative sample counts have no frequency.
        std::string frequency = "INF";
        if (samples > 0) {
          // Ten-thousandths of a kHz (time shown in us) or of a Hz, rounded half up.
          const bool kilo = std::string(unit.text) == " us";
          // 1 / ns is 10^6 kHz or 10^9 Hz; times 10^4 for four decimals, that gives 10^10 or
          // 10^13.
          const std::int64_t numerator = kilo ? 10000000000 : 10000000000000;
          // Doubling before the integer division and then adding 1 rounds half up: 2·10^10 / 1500
          // = 13333333, plus 1 and halved gives 6666667, "666.6667 kHz".
          const std::int64_t rounded = (2 * numerator / ns + 1) / 2;
          frequency = FixedText(rounded, 4, true) + (kilo ? " kHz" : " Hz");
        }
        ASSERT_EQ(FrequencyText(x, index, zoom, "."), frequency) << index << " " << zoom << " " << x;
      }
    }
  }
}

TEST(Readouts, ExtremePositionsStillGiveATextWithAUnit) {
  // Both ends of int32, at every zoom and at one index past each end of 0 to 3, must keep a unit.
  for (const std::int32_t x : {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
    for (std::int32_t index = -1; index < 5; ++index) {
      for (const std::int32_t zoom : {1, 2, 4, 8}) {
        const std::string time = TimeText(x, index, zoom, ".");
        const std::string frequency = FrequencyText(x, index, zoom, ".");
        EXPECT_TRUE(time.ends_with(" us") || time.ends_with(" ms") || time.ends_with(" s")) << time;
        EXPECT_TRUE(frequency == "INF" || frequency.ends_with(" kHz") || frequency.ends_with(" Hz"))
            << frequency;
      }
    }
  }
  // 2147483647 × 500 ns = 1073741823500 ns, which stays in ms because there is only one step up.
  EXPECT_EQ(TimeText(std::numeric_limits<std::int32_t>::max(), k2MHz, 1, "."), "1073741.8235 ms");
}

}  // namespace
}  // namespace kvx
