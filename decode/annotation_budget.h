#pragma once
// One bound on the annotations that the runs of a list of decoders keep together, shared fairly
// among them: each run may keep its share of the bound (the bound over the number of runs)
// whatever the others do, and beyond it what the others leave: what they have not kept of their
// shares once they have ended, and never more than the bound in all. Runs ask on their own
// threads.
#include <cstddef>
#include <mutex>
#include <vector>

namespace kvx::decode {

class AnnotationBudget {
 public:
  AnnotationBudget(std::size_t bound, std::size_t runs);

  // Whether run `run` may keep one more annotation; counted when it may.
  bool Take(std::size_t run);
  // Run `run` ended: what it did not use of its share goes to the others.
  void Finish(std::size_t run);

 private:
  struct Run {
    std::size_t Kept = 0;
    bool Ended = false;
  };
  std::mutex lock_;
  std::size_t bound_;
  std::size_t share_;
  std::vector<Run> runs_;
};

}  // namespace kvx::decode
