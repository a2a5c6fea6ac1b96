#include "view/wheel_zoom.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kvx {
namespace {

TEST(WheelNotches, WholeNotchesOfWhatIsGathered) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> turns;
    std::vector<std::int32_t> notches;  // returned for each turn
  } cases[] = {
      {"an ordinary wheel", {120, 120, -120}, {1, 1, -1}},
      {"a fast turn", {360, -240}, {3, -2}},
      {"quarters", {30, 30, 30, 30, 30}, {0, 0, 0, 1, 0}},
      {"back and forth below a notch", {100, -100, 100, -100}, {0, 0, 0, 0}},
      {"a notch and a half, and another half", {180, 60}, {1, 1}},
      {"the rest counts towards a turn back", {90, -150, -60}, {0, 0, -1}},
      {"the largest turns", {std::numeric_limits<std::int32_t>::max(), 1},
       {std::numeric_limits<std::int32_t>::max() / 120, 0}},
  };
  for (const auto& c : cases) {
    WheelNotches notches;
    std::vector<std::int32_t> got;
    for (const std::int32_t turn : c.turns) got.push_back(notches.Add(turn));
    EXPECT_EQ(got, c.notches) << c.what;
  }
  WheelNotches cleared;
  cleared.Add(100);
  cleared.Clear();
  EXPECT_EQ(cleared.Add(100), 0);
}

TEST(AnchoredViewLeft, ThePlaceUnderThePointerStaysThere) {
  struct Case {
    std::int32_t pointerX, inView, from, to, left;
  } cases[] = {
      {5300, 300, 1, 2, 10300},     // sample 5300 at 10600 after, 300 from the left
      {10600, 300, 2, 8, 42100},
      {42403, 300, 8, 4, 20901},    // sample 5300, 3/8 into it: 21201 is within it at 400 %
      {21201, 300, 4, 1, 5000},     // 5300.25 rounds down into sample 5300
      {250, 400, 2, 1, -275},       // left of the start: the scroll range holds it at 0
      {0, 0, 1, 8, 0},
      {4, 4, 4, 4, 0},
      {268435455, 0, 1, 8, 2147483640},
      {2147483647, 0, 1, 8, std::numeric_limits<std::int32_t>::max()},  // held to 32 bits
  };
  for (const auto& c : cases)
    EXPECT_EQ(AnchoredViewLeft(c.pointerX, c.inView, c.from, c.to), c.left)
        << c.pointerX << " " << c.from << "->" << c.to;
}

}  // namespace
}  // namespace kvx
