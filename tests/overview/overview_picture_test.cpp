#include "overview/overview_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "overview/overview_render.h"

namespace kvx {
namespace {

// Capture lengths against picture widths: longer, shorter, equal, one sample, odd ratios.
const std::vector<std::pair<std::int64_t, std::int32_t>> kScales = {
    {1048576, 1920}, {32768, 1920}, {1000, 100}, {1001, 7}, {100, 100}, {7, 100}, {1, 50}, {3, 2}};

TEST(OverviewScale, ColumnsShareTheSamplesInOrderAndEachShowsAtLeastOne) {
  for (const auto& [samples, width] : kScales) {
    const OverviewScale scale(samples, width);
    EXPECT_EQ(scale.FirstSample(0), 0) << samples << "/" << width;
    for (std::int32_t c = 0; c < width; ++c) {
      ASSERT_LT(scale.FirstSample(c), scale.EndSample(c)) << samples << "/" << width << " " << c;
      if (c == 0) continue;
      if (samples >= width) {
        ASSERT_EQ(scale.FirstSample(c), scale.EndSample(c - 1)) << "no gap, no overlap";
      } else {
        ASSERT_LE(scale.FirstSample(c) - scale.FirstSample(c - 1), 1) << "no sample skipped";
      }
    }
    EXPECT_EQ(scale.EndSample(width - 1), samples) << samples << "/" << width;
  }
}

TEST(OverviewScale, TheColumnsOfASampleRangeAreTheColumnsThatShowIt) {
  for (const auto& [samples, width] : kScales) {
    if (samples > 100000) continue;  // the walk below is quadratic
    const OverviewScale scale(samples, width);
    for (std::int64_t first = 0; first < samples; first += 1 + samples / 50) {
      for (const std::int64_t end : {first + 1, first + 3, samples}) {
        ColumnRange expected{width, 0};
        for (std::int32_t c = 0; c < width; ++c) {
          if (scale.EndSample(c) > first && scale.FirstSample(c) < end) {
            expected.Left = std::min(expected.Left, c);
            expected.Right = c + 1;
          }
        }
        EXPECT_EQ(scale.ColumnsOf(first, end), expected) << samples << "/" << width << " ["
                                                         << first << ", " << end << ")";
      }
    }
    EXPECT_EQ(scale.ColumnsOf(samples, samples + 5), ColumnRange{}) << "past the end";
  }
}

TEST(OverviewColumns, BothLevelsInAColumnAreSeenAndOtherwiseTheLevel) {
  // Channel 1 toggles every sample, channel 2 once in the middle of column 1, channel 8 is
  // always high; four samples to a column.
  const SampleBuffer samples = {0x81, 0x01, 0x81, 0x01,  0x81, 0x01, 0xC1, 0x41,
                                0xC1, 0x41, 0xC1, 0x41};
  const std::vector<ColumnLevels> columns = SummarizeColumns(samples, 3);
  const std::vector<ColumnLevels> expected = {{0x81, 0x01}, {0xC1, 0x01}, {0xC1, 0x41}};
  EXPECT_EQ(columns, expected);
  EXPECT_EQ(columns[1].Mixed(), 0xC0);
  EXPECT_TRUE(SummarizeColumns({}, 100).empty());
  EXPECT_TRUE(SummarizeColumns(samples, 0).empty());

  std::mt19937 random(3);
  SampleBuffer noise(5000);
  for (Sample& s : noise) s = static_cast<Sample>(random());
  const std::vector<ColumnLevels> summary = SummarizeColumns(noise, 333);
  const OverviewScale scale(5000, 333);
  for (std::int32_t c = 0; c < 333; ++c) {
    ColumnLevels walked{0, 0xFF};
    for (std::int64_t i = scale.FirstSample(c); i < scale.EndSample(c); ++i) {
      walked.Any |= noise[static_cast<std::size_t>(i)];
      walked.All &= noise[static_cast<std::size_t>(i)];
    }
    ASSERT_EQ(summary[static_cast<std::size_t>(c)], walked) << c;
  }
}

TEST(OverviewTraces, RunsBarsAndEdgesOfEachChannel) {
  // Channel 1 by column: low, low, high, both, high, low; channel 2 low throughout.
  const std::vector<ColumnLevels> columns = {{0x00, 0x00}, {0x00, 0x00}, {0x80, 0x80},
                                             {0x80, 0x00}, {0x80, 0x80}, {0x00, 0x00}};
  const OverviewRows rows{160};  // rows of 20 pixels: channel 1 between y 4 and 15
  ASSERT_EQ(rows.HighY(0), 4);
  ASSERT_EQ(rows.LowY(0), 15);
  const ChannelTraces traces = OverviewTraces(columns, rows);
  // In the order of the columns; an edge or a bar reaches down to include the low level's row.
  const ChannelTrace expected = {
      {0, 15, 2, 15},  // low in columns 0 and 1
      {2, 4, 2, 16},   // the edge into column 2
      {2, 4, 3, 4},    // high in column 2
      {3, 4, 3, 16},   // the bar of the mixed column
      {4, 4, 5, 4},    // high in column 4, no edge after a bar
      {5, 4, 5, 16},   // the edge into column 5
      {5, 15, 6, 15},  // low to the right end
  };
  EXPECT_EQ(traces[0], expected);
  EXPECT_EQ(traces[1], (ChannelTrace{{0, rows.LowY(1), 6, rows.LowY(1)}}));
  EXPECT_TRUE(OverviewTraces({}, rows)[0].empty());
}

TEST(OverviewRows, EightRowsWithinTheHeightInOrder) {
  for (const std::int32_t height : {96, 224, 1000}) {
    const OverviewRows rows{height};
    EXPECT_EQ(rows.SeparatorY(0), 0);
    EXPECT_EQ(rows.SeparatorY(8), height - 1);
    for (int k = 0; k < kChannelCount; ++k) {
      EXPECT_LT(rows.SeparatorY(k), rows.HighY(k)) << height << " " << k;
      EXPECT_LT(rows.HighY(k), rows.LowY(k)) << height << " " << k;
      EXPECT_LT(rows.LowY(k), rows.SeparatorY(k + 1)) << height << " " << k;
    }
  }
}

TEST(OverviewFrame, FramesTheSamplesTheMainViewShows) {
  struct Case {
    std::int64_t samples;
    std::int32_t width, viewLeft, viewWidth, zoom;
    std::optional<ColumnRange> frame;
  };
  const Case cases[] = {
      {1000, 100, 200, 400, 2, ColumnRange{10, 30}},   // samples 100 to 299
      {1000, 100, 201, 400, 2, ColumnRange{10, 31}},   // a part of sample 300 shows
      {1000, 100, 0, 5000, 1, ColumnRange{0, 100}},    // the view is wider than the capture
      {1000, 100, 2000, 400, 2, std::nullopt},         // past the end
      {1048576, 1920, 4000000, 1800, 8, ColumnRange{915, 916}},  // narrower than a column
      {10, 100, 8, 16, 8, ColumnRange{10, 30}},        // a sample is ten columns wide
      {1000, 100, 0, 0, 1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ViewFrame(OverviewScale(c.samples, c.width), c.viewLeft, c.viewWidth, c.zoom),
              c.frame)
        << c.samples << " " << c.viewLeft << "+" << c.viewWidth << " at " << c.zoom;
}

TEST(OverviewCursors, ACursorStandsInTheColumnOfItsSample) {
  const OverviewScale scale(1000, 100);
  EXPECT_EQ(CursorColumn(scale, 0, 1), 0);
  EXPECT_EQ(CursorColumn(scale, 2000, 4), 50);  // sample 500
  EXPECT_EQ(CursorColumn(scale, 7992, 8), 99);  // sample 999, the last
  EXPECT_EQ(CursorColumn(scale, 8000, 8), std::nullopt);
  EXPECT_EQ(CursorColumn(scale, -1, 1), std::nullopt);
  EXPECT_EQ(CursorColumn(OverviewScale(10, 100), 3, 1), 30);  // sample 3 starts at column 30
}

TEST(OverviewClicks, APlaceInThePictureIsAPlaceInTheDiagram) {
  const OverviewScale scale(1000, 100);
  EXPECT_EQ(DiagramXAt(scale, 50.5, 1), 505);
  EXPECT_EQ(DiagramXAt(scale, 50.5, 8), 4040);
  EXPECT_EQ(DiagramXAt(scale, 0.0, 2), 0);
  EXPECT_EQ(DiagramXAt(scale, -30.0, 2), 0);
  EXPECT_EQ(DiagramXAt(OverviewScale(1048576, 1920), 1919.5, 8), 8386423);
}

TEST(OverviewPaint, BackgroundTracesAndSeparatorsInTheirColours) {
  constexpr TColor kBackground = 0x102030, kLines = 0x00FF00;
  constexpr std::int32_t kWidth = 40, kHeight = 160;
  // Channel 1 low for the first half, then toggling; the others stay low.
  SampleBuffer samples(400, 0x00);
  for (std::size_t i = 200; i < 400; ++i) samples[i] = (i % 2) ? 0x80 : 0x00;
  const OverviewPicture picture = BuildOverview(samples, kWidth, kHeight);
  std::vector<std::uint32_t> pixels(kWidth * kHeight, 0);
  Canvas canvas;
  canvas.Attach(PixelSurface{pixels.data(), kWidth, kHeight, kWidth, 0, 0});
  PaintOverview(canvas, picture, kBackground, kLines);
  const auto at = [&](int x, int y) { return FromPixel(pixels[y * kWidth + x]); };

  const OverviewRows rows{kHeight};
  EXPECT_EQ(at(5, rows.LowY(0)), kLines) << "low run";
  EXPECT_EQ(at(5, rows.HighY(0)), kBackground);
  for (int y = rows.HighY(0); y <= rows.LowY(0); ++y)
    EXPECT_EQ(at(30, y), kLines) << "bar across the row at " << y;
  EXPECT_EQ(at(30, rows.HighY(1)), kBackground);
  EXPECT_EQ(at(30, rows.LowY(1)), kLines);
  // The separators are dotted, in the background's separator colour.
  EXPECT_EQ(at(0, rows.SeparatorY(3)), SeparatorColor(kBackground));
  EXPECT_EQ(at(1, rows.SeparatorY(3)), kBackground);
}

}  // namespace
}  // namespace kvx
