/*
 * Checks BuildChannelTraces, which turns a sample buffer into eight lists of segments {X1, Y1, X2,
 * Y2}, with x as the sample index, and returns the last index. A channel that holds one level gets
 * one horizontal run at its row's HighY or LowY. Each change of level adds a vertical edge from
 * HighY to LowY + 1 and then a new run. The last run is closed at the final index, so it has zero
 * length if the level changed there.
 */
#include "capture/build_traces.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

// On 768 lines row k has HighY 36 + 72k and LowY 57 below it, so channel 1 draws at 36 and 93.
constexpr RowLayout kLayout768 = RowLayout::FromScreenHeight(768);

using Segments = std::vector<TraceSegment>;

TEST(BuildTraces, WorkedExample) {
  const SampleBuffer samples{0x80, 0x80, 0x00, 0x00, 0x80};
  ChannelTraces traces;
  EXPECT_EQ(BuildChannelTraces(samples, kLayout768, traces), 4);
  // Channel 1 (bit 7) is high for x 0..1, low for 2..3 and high at 4. That gives two edges, each
  // drawn from 36 to 94 whatever its direction, and a zero-length run at 4.
  EXPECT_EQ(traces[0], (Segments{{0, 36, 2, 36}, {2, 36, 2, 94}, {2, 93, 4, 93},
                                 {4, 36, 4, 94}, {4, 36, 4, 36}}));
  EXPECT_EQ(traces[1], (Segments{{0, 165, 4, 165}}));
  for (int k = 2; k < 8; ++k) {
    const std::int32_t lo = kLayout768.LowY(k);
    EXPECT_EQ(traces[k], (Segments{{0, lo, 4, lo}})) << "channel " << k + 1;
  }
}

TEST(BuildTraces, SingleSampleGivesZeroLengthRuns) {
  ChannelTraces traces;
  // A single sample spans nothing: the return is 0 and each channel is one point at x 0.
  EXPECT_EQ(BuildChannelTraces(SampleBuffer{0xA5}, kLayout768, traces), 0);
  for (int k = 0; k < 8; ++k) {
    const std::int32_t y = (0xA5 & ChannelMask(k)) ? kLayout768.HighY(k) : kLayout768.LowY(k);
    EXPECT_EQ(traces[k], (Segments{{0, y, 0, y}}));
  }
}

TEST(BuildTraces, ConstantSamplesGiveOneRunPerChannel) {
  const SampleBuffer samples(100, 0x0F);
  ChannelTraces traces;
  EXPECT_EQ(BuildChannelTraces(samples, kLayout768, traces), 99);
  for (int k = 0; k < 8; ++k) {
    const std::int32_t y = k >= 4 ? kLayout768.HighY(k) : kLayout768.LowY(k);
    EXPECT_EQ(traces[k], (Segments{{0, y, 99, y}}));
  }
}

TEST(BuildTraces, AlternatingSamplesGiveTwoSegmentsPerTransition) {
  SampleBuffer samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(i % 2 ? 0xFF : 0x00);
  ChannelTraces traces;
  EXPECT_EQ(BuildChannelTraces(samples, kLayout768, traces), 999);
  for (const ChannelTrace& trace : traces) {
    // There are 999 transitions, each adding an edge and a run, plus the first run.
    ASSERT_EQ(trace.size(), 2u * 999 + 1);
    // In increasing x, ending with a zero-length closing run at the last transition.
    for (std::size_t s = 1; s < trace.size(); ++s) EXPECT_GE(trace[s].X1, trace[s - 1].X1);
    EXPECT_EQ(trace.back().X1, 999);
    EXPECT_EQ(trace.back().X2, 999);
  }
}

TEST(BuildTraces, TransitionAtLastSample) {
  ChannelTraces traces;
  BuildChannelTraces(SampleBuffer{0x00, 0x00, 0x01}, kLayout768, traces);
  const std::int32_t hi = kLayout768.HighY(7), lo = kLayout768.LowY(7);
  // Channel 8 (bit 0) rises at the last index, so its edge and its zero-length closing run both
  // sit at x 2.
  EXPECT_EQ(traces[7], (Segments{{0, lo, 2, lo}, {2, hi, 2, lo + 1}, {2, hi, 2, hi}}));
}

TEST(BuildTraces, RebuildReplacesPreviousTraces) {
  ChannelTraces traces;
  BuildChannelTraces(SampleBuffer(50, 0x55), kLayout768, traces);
  // The second build must clear the first one's segments. Channel 1 rising at x 1 gives run, edge
  // and closing run; the low channel 2 gives one run.
  BuildChannelTraces(SampleBuffer{0x00, 0x80}, kLayout768, traces);
  EXPECT_EQ(traces[0].size(), 3u);
  EXPECT_EQ(traces[1].size(), 1u);
}

}  // namespace
}  // namespace kvx
