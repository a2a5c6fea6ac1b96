#include "decode/annotation_budget.h"

#include <algorithm>

namespace kvx::decode {

AnnotationBudget::AnnotationBudget(std::size_t bound, std::size_t runs)
    : bound_(bound), share_(bound / std::max<std::size_t>(runs, 1)), runs_(runs) {}

bool AnnotationBudget::Take(std::size_t run) {
  const std::lock_guard guard(lock_);
  Run& asking = runs_.at(run);
  if (asking.Ended) return false;
  if (asking.Kept >= share_) {
    // Beyond its share: only what the others neither kept nor may still keep of theirs.
    std::size_t promised = 0;
    for (const Run& other : runs_)
      promised += other.Ended ? other.Kept : std::max(other.Kept, share_);
    if (promised >= bound_) return false;
  }
  ++asking.Kept;
  return true;
}

void AnnotationBudget::Finish(std::size_t run) {
  const std::lock_guard guard(lock_);
  runs_.at(run).Ended = true;
}

}  // namespace kvx::decode
