// Putting streamed annotations back in order of their start with a bounded window.
#include <gtest/gtest.h>

#include "decode/start_order.h"

namespace kvx::decode {
namespace {

Annotation At(std::uint64_t start, std::string text) {
  return {"d", "c", 0, start, start + 1, {std::move(text)}};
}

std::vector<std::string> Ordered(std::size_t window,
                                 const std::vector<std::pair<std::size_t, Annotation>>& arrivals) {
  std::vector<std::string> out;
  StartOrder order(window, [&](const Annotation& a) { out.push_back(a.Texts[0]); });
  for (const auto& [stack, annotation] : arrivals) order.Add(stack, annotation);
  order.Flush();
  return out;
}

TEST(StartOrder, ByStartThenStackThenArrivalWithinTheWindow) {
  const std::vector<std::pair<std::size_t, Annotation>> arrivals{
      {1, At(10, "b1")}, {0, At(30, "d")}, {0, At(10, "a1")}, {1, At(10, "b2")},
      {0, At(5, "first")}, {0, At(10, "a2")}, {1, At(20, "c")},
  };
  EXPECT_EQ(Ordered(16, arrivals),
            (std::vector<std::string>{"first", "a1", "a2", "b1", "b2", "c", "d"}));
  // A window smaller than the disorder lets an annotation that comes too late out late, in
  // arrival among the rest, rather than holding more.
  EXPECT_EQ(Ordered(2, {{0, At(3, "3")}, {0, At(4, "4")}, {0, At(5, "5")}, {0, At(1, "1")},
                        {0, At(6, "6")}}),
            (std::vector<std::string>{"3", "1", "4", "5", "6"}));
}

}  // namespace
}  // namespace kvx::decode
