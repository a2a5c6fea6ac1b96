// One bound on the annotations of a list's runs, shared fairly among them.
#include "decode/annotation_budget.h"

#include <gtest/gtest.h>

namespace kvx::decode {
namespace {

int Takes(AnnotationBudget& budget, std::size_t run, int tries) {
  int taken = 0;
  for (int i = 0; i < tries; ++i) taken += budget.Take(run) ? 1 : 0;
  return taken;
}

TEST(AnnotationBudget, EachRunKeepsItsShareAndMoreOfWhatTheEndedOnesLeft) {
  AnnotationBudget budget(10, 3);  // a share of 3 each, and 1 that is nobody's
  EXPECT_EQ(Takes(budget, 0, 100), 4) << "its share and the rest of the bound";
  EXPECT_EQ(Takes(budget, 1, 1), 1);
  budget.Finish(1);  // it kept 1 of its 3
  EXPECT_EQ(Takes(budget, 0, 100), 2);
  EXPECT_EQ(Takes(budget, 2, 100), 3) << "its share is its own whatever the others took";
  EXPECT_EQ(Takes(budget, 0, 1) + Takes(budget, 1, 1) + Takes(budget, 2, 1), 0)
      << "the bound is reached: 6 + 1 + 3";
}

}  // namespace
}  // namespace kvx::decode
