#pragma once
// Work built from a run's results (merging them, laying out what the diagram draws, finding a
// search's matches) off the window's thread, so that a million annotations never hold it up.
// Only the latest work asked for counts: one runs at a time on a thread of its own, a request
// made meanwhile waits for it and replaces any that waited before, and a result that is no
// longer the latest, or whose owner is gone, is dropped. Work cheaper than kInlineCost is done
// at once instead, so that small results show before the call returns.
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace kvx::decode {

class AnnotationStore;

// A store to share whose end comes on a thread of its own: taking a million annotations apart
// is no work for the window's thread, where the last of its holders usually lets go of it.
std::shared_ptr<AnnotationStore> SharedStore(AnnotationStore store);

class LatestWork : public QObject {
  Q_OBJECT
 public:
  // Work on fewer annotations than this takes a few milliseconds at most.
  static constexpr std::size_t kInlineCost = 50'000;

  explicit LatestWork(QObject* parent);
  ~LatestWork() override;

  // Gives `deliver`, on this object's thread, what `work` gives, for `cost` annotations.
  template <typename Result>
  void Run(std::size_t cost, std::function<Result()> work, std::function<void(Result)> deliver);
  // Drops what the work under way would deliver.
  void Drop() { ++generation_; }

  struct Shared;

 private:
  void Queue(std::function<void()> job);

  std::shared_ptr<Shared> shared_;
  std::uint64_t generation_ = 0;  // of the work whose result counts
};

// What the worker shares with the owner: the job waiting, whether a thread runs, and where
// results are posted while the owner is there.
struct LatestWork::Shared {
  std::mutex Lock;
  std::function<void()> Waiting;
  bool Working = false;
  LatestWork* Owner = nullptr;
  void Post(std::function<void()> report);
};

template <typename Result>
void LatestWork::Run(std::size_t cost, std::function<Result()> work,
                     std::function<void(Result)> deliver) {
  const std::uint64_t generation = ++generation_;
  if (cost < kInlineCost) {
    deliver(work());
    return;
  }
  Queue([shared = shared_, generation, work = std::move(work),
         deliver = std::move(deliver)]() mutable {
    auto result = std::make_shared<Result>(work());
    shared->Post([shared, generation, result, deliver = std::move(deliver)] {
      if (shared->Owner != nullptr && shared->Owner->generation_ == generation)
        deliver(std::move(*result));
    });
  });
}

}  // namespace kvx::decode
