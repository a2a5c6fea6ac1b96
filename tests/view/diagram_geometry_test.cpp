#include "view/diagram_geometry.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(SeparatorColor, TenthDarkerOnTheWholeValueWithAFloorNearBlack) {
  struct Case { TColor background, expected; } cases[] = {
      {clCream, 14213835},        // 0xD8E2CB
      {clWhite, 15099493},        // 0xE66665: not channel by channel
      {clBlack, 1000},
      {1000, 1000},
      {1001, 900},
      {clRed, 1000},  // 255: still near black
      {4095, 3685},
  };
  for (const Case& c : cases) EXPECT_EQ(SeparatorColor(c.background), c.expected) << c.background;
}

TEST(SegmentVisible, TouchingEdgesCountAsVisible) {
  const Rect clip{100, 50, 110, 60};
  struct Case { TraceSegment s; bool visible; } cases[] = {
      {{90, 55, 99, 55}, true},    // bounds end exclusive at 100: touches the left edge
      {{90, 55, 98, 55}, false},   // one pixel further away
      {{110, 55, 120, 55}, true},  // starts on the exclusive right edge
      {{111, 55, 120, 55}, false},
      {{105, 0, 105, 49}, true},   // bottom exclusive 50 touches the top
      {{105, 0, 105, 48}, false},
      {{105, 60, 105, 70}, true},
      {{105, 61, 105, 70}, false},
      {{120, 55, 90, 55}, true},   // drawn right to left across the clip
  };
  for (const Case& c : cases)
    EXPECT_EQ(SegmentVisible(c.s, clip), c.visible)
        << c.s.X1 << "," << c.s.Y1 << " " << c.s.X2 << "," << c.s.Y2;
}

}  // namespace
}  // namespace kvx
