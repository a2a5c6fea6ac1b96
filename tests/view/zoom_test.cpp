/*
 * Tests the zoom arithmetic on its own: the ratio between two zooms, how a coordinate is rescaled
 * (truncated toward zero and held to the 32-bit range), and how traces, separators and width are
 * rescaled together. `Diagram` follows the window's path: it builds traces from samples, places
 * separators across the width, and then rescales all of them by `ZoomRatio(to, from)`. Results are
 * checked for stepwise and direct zooms, for zooming out to the original, for an empty diagram,
 * and for the status-panel text.
 */
#include "view/zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "capture/build_traces.h"

namespace kvx {
namespace {

struct Diagram {
  explicit Diagram(const SampleBuffer& samples) {
    // `BuildChannelTraces` returns the diagram width, which becomes the separators' right end.
    width = BuildChannelTraces(samples, RowLayout::FromScreenHeight(768), traces);
    // Separators 10 pixels apart, each spanning the full width, so their X2 shows whether the
    // width was rescaled with them.
    for (int i = 0; i < kSeparatorCount; ++i) separators[static_cast<std::size_t>(i)] = {0, 10 * i, width, 10 * i};
  }
  // Zooms from `from` to `to` the way the window does: the diagram and its width.
  void Zoom(std::int32_t from, std::int32_t to) {
    const float ratio = ZoomRatio(to, from);
    // The traces, separators and width all take the same ratio, so the separators keep ending at
    // the width.
    RescaleDiagram(traces, separators, ratio);
    width = RescaleX(width, ratio);
  }
  ChannelTraces traces;
  RowSeparators separators;
  std::int32_t width = 0;
};

SampleBuffer PseudoRandomSamples(std::size_t count) {
  SampleBuffer samples(count);
  std::uint32_t state = 2024;
  for (Sample& s : samples) {
    // A fixed seed makes the samples the same on every run; each takes the top byte of the state.
    state = state * 1664525u + 1013904223u;
    s = static_cast<Sample>(state >> 24);
  }
  return samples;
}

// All 16 pairs of 1, 2, 4 and 8 must give exactly to / from as a float.
TEST(Zoom, RatioIsNewOverOldForEveryPairOfZooms) {
  for (std::int32_t from = 1; from <= 8; from *= 2)
    for (std::int32_t to = 1; to <= 8; to *= 2)
      EXPECT_EQ(ZoomRatio(to, from), static_cast<float>(to) / static_cast<float>(from)) << from << "->" << to;
}

TEST(Zoom, CaptureWidthScalesAndComesBack) {
  Diagram d(SampleBuffer(1024, 0x00));
  // 1023 * 8 = 8184, and dividing by 8 comes back to exactly 1023.
  EXPECT_EQ(d.width, 1023);
  d.Zoom(1, 8);
  EXPECT_EQ(d.width, 8184);
  for (const TraceSegment& s : d.separators) EXPECT_EQ(s.X2, 8184);
  d.Zoom(8, 1);
  EXPECT_EQ(d.width, 1023);
  for (const TraceSegment& s : d.separators) EXPECT_EQ(s.X2, 1023);
}

TEST(Zoom, RunsAndEdgesScaleInXOnly) {
  SampleBuffer samples(10, 0x00);
  samples[2] = samples[3] = 0x80;  // channel 1 high over samples 2 and 3
  Diagram d(samples);
  // Samples 2 and 3 being high give a run from x 2 to x 4 at channel 1's high y; at 800 % it spans
  // 16 to 32.
  const TraceSegment run{2, 36, 4, 36};
  ASSERT_EQ(d.traces[0][2], run);
  d.Zoom(1, 8);
  EXPECT_EQ(d.traces[0][2], (TraceSegment{16, 36, 32, 36}));
  for (const TraceSegment& s : d.traces[0]) {
    if (s.Y1 != s.Y2) {
      EXPECT_EQ(s.X1, s.X2);  // edges stay vertical
    }
  }
  // The rising edge moves to 2 * 8 = 16 and the falling edge to 4 * 8 = 32.
  EXPECT_EQ(d.traces[0][1].X1, 16);
  EXPECT_EQ(d.traces[0][3].X1, 32);
}

TEST(Zoom, StepwiseEqualsDirectAndZoomingOutRestores) {
  const SampleBuffer samples = PseudoRandomSamples(3000);
  Diagram original(samples), stepwise(samples), direct(samples);
  stepwise.Zoom(1, 2);
  stepwise.Zoom(2, 4);
  stepwise.Zoom(4, 8);
  direct.Zoom(1, 8);
  EXPECT_EQ(stepwise.traces, direct.traces);
  EXPECT_EQ(stepwise.separators, direct.separators);
  EXPECT_EQ(stepwise.width, direct.width);

  // Coordinates at 800 % are multiples of 8, so dividing back loses nothing and the original
  // returns exactly.
  stepwise.Zoom(8, 4);
  stepwise.Zoom(4, 1);
  direct.Zoom(8, 2);
  direct.Zoom(2, 1);
  EXPECT_EQ(stepwise.traces, original.traces);
  EXPECT_EQ(direct.traces, original.traces);
  EXPECT_EQ(direct.separators, original.separators);

  direct.Zoom(1, 1);  // the same zoom again moves nothing
  EXPECT_EQ(direct.traces, original.traces);
}

TEST(Zoom, BeforeAnyCaptureOnlyTheInitialWidthGrows) {
  // A default `ChannelTraces` holds empty traces, which rescaling passes over.
  ChannelTraces traces;  // empty traces are skipped
  RowSeparators separators{};
  const RowSeparators zeroLength = separators;
  std::int32_t width = 2;
  RescaleDiagram(traces, separators, ZoomRatio(2, 1));
  width = RescaleX(width, ZoomRatio(2, 1));
  EXPECT_EQ(width, 4);
  RescaleDiagram(traces, separators, ZoomRatio(8, 2));
  width = RescaleX(width, ZoomRatio(8, 2));
  EXPECT_EQ(width, 16);
  EXPECT_EQ(separators, zeroLength);
  for (const ChannelTrace& t : traces) EXPECT_TRUE(t.empty());
}

// Truncation goes toward zero on both sides (7 / 2 = 3, -7 / 2 = -3); products beyond 32 bits are
// held at the limit, while min / 8 is exact.
TEST(RescaleX, ScrollPositionsAndTruncation) {
  struct Case { std::int32_t x; std::int32_t from, to; std::int32_t rescaled; } cases[] = {
      {500, 2, 4, 1000}, {1000, 4, 8, 2000}, {2000, 8, 1, 250},
      {7, 2, 1, 3}, {-7, 2, 1, -3},  // toward zero either way
      {1023, 8, 1, 127}, {0, 1, 8, 0},
      {std::numeric_limits<std::int32_t>::max(), 1, 8, std::numeric_limits<std::int32_t>::max()},
      {std::numeric_limits<std::int32_t>::min(), 1, 8, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<std::int32_t>::min(), 8, 1, std::numeric_limits<std::int32_t>::min() / 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RescaleX(c.x, ZoomRatio(c.to, c.from)), c.rescaled) << c.x << " " << c.from << "->" << c.to;
}

TEST(RescaleX, PowersOfTwoMatchTheTruncatedExactProduct) {
  // The exact product of a 32-bit value and a power of two, truncated and held to the range.
  const auto reference = [](std::int32_t x, int exponent) {
    // `ldexp` on a long double gives the exact product, so truncating and clamping it is the
    // expected result.
    const long double product = std::ldexp(static_cast<long double>(x), exponent);
    const long double truncated = std::trunc(product);
    if (truncated > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (truncated < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(truncated);
  };
  std::vector<std::int32_t> values{0, 1, -1, 7, -7, 8, -8, 9, -9, 262136, -262137,
                                   std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min()};
  std::uint32_t state = 99;
  for (int i = 0; i < 2000; ++i) {
    state = state * 1664525u + 1013904223u;
    // Shifting by 0 to 30 bits spreads the values over every magnitude, keeping their signs.
    values.push_back(static_cast<std::int32_t>(state) >> (i % 31));
  }
  // Exponents from -33 to 33 include ratios that push every nonzero value to the limits and ratios
  // that truncate every value to 0.
  for (int exponent = -33; exponent <= 33; ++exponent) {
    const float ratio = std::ldexp(1.0f, exponent);
    for (const std::int32_t x : values)
      ASSERT_EQ(RescaleX(x, ratio), reference(x, exponent)) << x << " by 2^" << exponent;
  }
  // The whole diagram takes the same path as a single coordinate.
  Diagram d(PseudoRandomSamples(500));
  Diagram expected = d;
  for (ChannelTrace& t : expected.traces)
    for (TraceSegment& s : t) s = {RescaleX(s.X1, 0.25f), s.Y1, RescaleX(s.X2, 0.25f), s.Y2};
  d.Zoom(4, 1);
  EXPECT_EQ(d.traces, expected.traces);
}

TEST(RescaleX, OtherRatiosTruncateTheProductTowardZero) {
  // 7 * 1.25 = 8.75 truncates to 8, and -8.75 to -8; max * 3 is held at max, and a zero ratio
  // gives 0.
  EXPECT_EQ(ZoomRatio(5, 4), 1.25f);
  EXPECT_EQ(RescaleX(7, 1.25f), 8);
  EXPECT_EQ(RescaleX(-7, 1.25f), -8);
  EXPECT_EQ(RescaleX(std::numeric_limits<std::int32_t>::max(), 3.0f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(RescaleX(-100, 0.0f), 0);
}

TEST(Zoom, PanelText) {
  // Each percentage is preceded by three spaces.
  EXPECT_EQ(ZoomPanelText(1), "   100%");
  EXPECT_EQ(ZoomPanelText(2), "   200%");
  EXPECT_EQ(ZoomPanelText(4), "   400%");
  EXPECT_EQ(ZoomPanelText(8), "   800%");
}

}  // namespace
}  // namespace kvx
