// Laying out a row of annotations for the diagram: boxes where they span at every zoom, text
// that fits, marks and bars where they crowd, and only what reaches into the view.
#include "decode/annotation_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace kvx::decode {
namespace {

// Texts "Start bit", "Start", "S" for every item, 6 pixels a character.
std::int32_t SixPixels(std::uint32_t, int k) {
  static const std::vector<std::string> texts{"Start bit", "Start", "S"};
  return k < static_cast<int>(texts.size()) ? static_cast<std::int32_t>(texts[k].size()) * 6 : -1;
}

LayoutRow Row(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& spans) {
  LayoutRow row;
  std::uint32_t index = 0;
  for (const auto& [start, end] : spans) row.Add({start, end, index++});
  return row;
}

TEST(AnnotationLayout, ABoxSpansItsSamplesAtEveryZoomWithTheLongestTextThatFits) {
  struct Case {
    std::uint64_t Start, End;
    std::int32_t Zoom;
    ShapeKind Kind;
    int Text;
    bool Elided;
  };
  const Case cases[] = {
      {10, 110, 1, ShapeKind::Box, 0, false},  // 100 px: "Start bit" (54 + 4)
      {10, 50, 1, ShapeKind::Box, 1, false},   // 40 px: "Start" (30 + 4)
      {10, 20, 1, ShapeKind::Box, 2, false},   // 10 px: "S"
      {10, 19, 1, ShapeKind::Box, -1, false},  // 9 px: not even "S"
      {10, 30, 1, ShapeKind::Box, 2, false},   // 20 px: "Start" needs 34
      {10, 13, 8, ShapeKind::Box, 2, false},   // 24 px at 800 %
      {10, 13, 1, ShapeKind::Mark, -1, false},  // 3 px
      {10, 11, 4, ShapeKind::Mark, -1, false},  // one sample at 400 %
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Start << ".." << c.End << " at " << c.Zoom);
    const std::vector<Shape> shapes = LayOutRow(Row({{c.Start, c.End}}), c.Zoom, 0, 100000, SixPixels);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].Left, static_cast<std::int32_t>(c.Start) * c.Zoom);
    EXPECT_EQ(shapes[0].Right, static_cast<std::int32_t>(c.End) * c.Zoom);
    EXPECT_EQ(shapes[0].Kind, c.Kind);
    EXPECT_EQ(shapes[0].Text, c.Text);
    EXPECT_EQ(shapes[0].Elided, c.Elided);
  }
}

TEST(AnnotationLayout, ALongTextIsElidedWhereNoFormFitsAndThereIsRoom) {
  const auto longOnly = [](std::uint32_t, int k) { return k == 0 ? 300 : -1; };
  const std::vector<Shape> wide = LayOutRow(Row({{0, 40}}), 1, 0, 1000, longOnly);
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].Text, 0);
  EXPECT_TRUE(wide[0].Elided);
  const std::vector<Shape> small = LayOutRow(Row({{0, 12}}), 1, 0, 1000, longOnly);
  EXPECT_EQ(small[0].Text, -1);
}

TEST(AnnotationLayout, CrowdedNeighboursMergeIntoOneBar) {
  // The timing decoder on a channel that changes at every sample: one annotation a sample.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  for (std::uint64_t s = 0; s < 1000; ++s) spans.emplace_back(s, s + 1);
  const std::vector<Shape> at100 = LayOutRow(Row(spans), 1, 0, 1920, SixPixels);
  ASSERT_EQ(at100.size(), 1u);
  EXPECT_EQ(at100[0], (Shape{0, 1000, ShapeKind::Bar, 0, 999, -1, false}));
  // At 800 % each is 8 pixels wide: boxes side by side.
  const std::vector<Shape> at800 = LayOutRow(Row(spans), 8, 0, 1920, SixPixels);
  ASSERT_EQ(at800.size(), 240u);
  for (std::size_t i = 0; i < at800.size(); ++i) {
    EXPECT_EQ(at800[i].Left, static_cast<std::int32_t>(i) * 8);
    EXPECT_EQ(at800[i].Kind, ShapeKind::Box);
  }
  // Marks apart stay marks; a box beside a mark stays a box.
  const std::vector<Shape> apart = LayOutRow(Row({{0, 1}, {5, 6}, {6, 30}}), 1, 0, 100, SixPixels);
  ASSERT_EQ(apart.size(), 3u);
  EXPECT_EQ(apart[0].Kind, ShapeKind::Mark);
  EXPECT_EQ(apart[1].Kind, ShapeKind::Mark);
  EXPECT_EQ(apart[2].Kind, ShapeKind::Box);
}

TEST(AnnotationLayout, OnlyWhatReachesIntoTheViewAndNeverTwoShapesInAColumn) {
  // One long annotation that starts far left of the view, then short ones.
  LayoutRow row;
  row.Add({0, 5000, 0});
  std::mt19937 random(7);
  std::uint64_t at = 5000;
  for (std::uint32_t i = 1; i < 3000; ++i) {
    at += random() % 6;
    row.Add({at, at + 1 + random() % 20, i});
  }
  for (const std::int32_t zoom : {1, 2, 4, 8}) {
    SCOPED_TRACE(zoom);
    const std::int32_t left = 4000 * zoom;
    const std::int32_t right = left + 1920;
    const std::vector<Shape> shapes = LayOutRow(row, zoom, left, right, SixPixels);
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes.front().First, 0u) << "the long one that reaches in";
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      EXPECT_LT(shapes[i].Left, right);
      EXPECT_GT(shapes[i].Right, left);
      if (i > 0) EXPECT_GE(shapes[i].Left, shapes[i - 1].Right) << i;
    }
  }
}

// Annotations of no length (I2C's start and stop) are points apart from the boxes: a mark 3
// pixels wide about their edge at every zoom; marks that would touch join.
TEST(AnnotationLayout, APointIsAMarkAboutItsEdgeApartFromTheBoxes) {
  LayoutRow row;
  for (const auto& [start, end, index] : std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint32_t>>{
           {10, 10, 0}, {10, 30, 1}, {30, 30, 2}, {32, 32, 3}, {50, 50, 4}})
    row.Add({start, end, index});
  ASSERT_EQ(row.Items.size(), 1u);
  ASSERT_EQ(row.Points.size(), 4u);
  EXPECT_EQ(LayOutRow(row, 1, 0, 100, SixPixels).size(), 1u) << "the box alone";
  EXPECT_EQ(LayOutPoints(row, 1, 0, 100),
            (std::vector<Shape>{{9, 12, ShapeKind::Point, 0, 0, -1, false},
                                {29, 34, ShapeKind::Point, 1, 2, -1, false},
                                {49, 52, ShapeKind::Point, 3, 3, -1, false}}));
  EXPECT_EQ(LayOutPoints(row, 8, 200, 300),
            (std::vector<Shape>{{239, 242, ShapeKind::Point, 1, 1, -1, false},
                                {255, 258, ShapeKind::Point, 2, 2, -1, false}}));
  EXPECT_EQ(LayOutPoints(row, 1, 52, 100), std::vector<Shape>{}) << "only what reaches into the view";
}

}  // namespace
}  // namespace kvx::decode
