/*
 * Checks RowLayout::FromScreenHeight against hand-worked tables for three screen heights. Each
 * table gives the pitch between rows and the trace amplitude. For each of the eight rows it gives
 * the top and the high trace line, and the low line must lie exactly one amplitude below the high
 * one. Each table also gives nine separator lines.
 */
#include "capture/row_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx {
namespace {

// One expected layout. rowTops and highs hold eight values and separators nine, and in each list
// consecutive values differ by rowPitch, as in 24, 96, 168 for 768 lines.
struct LayoutCase {
  std::int32_t screenHeight;
  std::int32_t rowPitch, traceAmplitude;
  std::vector<std::int32_t> rowTops, separators, highs;
};

class RowLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RowLayoutTest, MatchesScreenHeight) {
  const LayoutCase& c = GetParam();
  const RowLayout layout = RowLayout::FromScreenHeight(c.screenHeight);
  EXPECT_EQ(layout.RowPitch, c.rowPitch);
  EXPECT_EQ(layout.TraceAmplitude, c.traceAmplitude);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(layout.RowTop(k), c.rowTops[k]) << "row " << k;
    EXPECT_EQ(layout.HighY(k), c.highs[k]) << "row " << k;
    EXPECT_EQ(layout.LowY(k), c.highs[k] + c.traceAmplitude) << "row " << k;
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(layout.SeparatorY(i), c.separators[i]) << "sep " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RowLayoutTest,
    ::testing::Values(
        LayoutCase{768, 72, 57, {53, 125, 197, 269, 341, 413, 485, 557},
                   {24, 96, 168, 240, 312, 384, 456, 528, 600},
                   {36, 108, 180, 252, 324, 396, 468, 540}},
        LayoutCase{600, 57, 45, {39, 96, 153, 210, 267, 324, 381, 438},
                   {19, 76, 133, 190, 247, 304, 361, 418, 475},
                   {28, 85, 142, 199, 256, 313, 370, 427}},
        // An odd pitch: the half in (k + 0.5) x pitch is truncated, not rounded.
        LayoutCase{1080, 102, 81, {80, 182, 284, 386, 488, 590, 692, 794},
                   {35, 137, 239, 341, 443, 545, 647, 749, 851},
                   {51, 153, 255, 357, 459, 561, 663, 765}}));

}  // namespace
}  // namespace kvx
