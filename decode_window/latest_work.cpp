/*
 * Runs LatestWork's queued jobs on a detached thread that shares a Shared block with its owner.
 * The destructor clears Owner under the lock, so Post stops sending reports once the owner is
 * gone; the worker keeps the block alive through its own shared_ptr.
 */
#include "decode_window/latest_work.h"

#include <thread>

#include "decode/annotation_store.h"

namespace kvx::decode {

std::shared_ptr<AnnotationStore> SharedStore(AnnotationStore store) {
  // The deleter hands the pointer to a detached thread, so the store is destroyed off the thread
  // that released it last.
  return std::shared_ptr<AnnotationStore>(
      new AnnotationStore(std::move(store)),
      [](const AnnotationStore* gone) { std::thread([gone] { delete gone; }).detach(); });
}

LatestWork::LatestWork(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
  shared_->Owner = this;
}

LatestWork::~LatestWork() {
  const std::lock_guard guard(shared_->Lock);
  shared_->Owner = nullptr;
}

void LatestWork::Shared::Post(std::function<void()> report) {
  const std::lock_guard guard(Lock);
  if (Owner != nullptr) QMetaObject::invokeMethod(Owner, std::move(report), Qt::QueuedConnection);
}

void LatestWork::Queue(std::function<void()> job) {
  const std::lock_guard guard(shared_->Lock);
  // A job still waiting is replaced; a running worker picks this one up after its current job.
  shared_->Waiting = std::move(job);
  if (shared_->Working) return;
  shared_->Working = true;
  // Nobody joins it: it ends when nothing waits, holding only what its jobs hold.
  std::thread([shared = shared_] {
    for (;;) {
      std::function<void()> next;
      {
        const std::lock_guard guard(shared->Lock);
        if (!shared->Waiting) {
          shared->Working = false;
          return;
        }
        // The lock is released before the job runs, so Queue can post a newer job meanwhile.
        next = std::exchange(shared->Waiting, nullptr);
      }
      next();
    }
  }).detach();
}

}  // namespace kvx::decode
