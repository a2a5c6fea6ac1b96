/*
 * Runs one decode per Start on a detached thread and brings its progress and result back to the
 * job's thread through a shared Mailbox. Each Start cancels the run before it, makes a fresh
 * stop_source and captures the current generation. Every report carries that generation, and
 * Deliver and DeliverProgress drop any whose generation no longer matches. The destructor clears
 * Mailbox::Job under the lock, so a run that outlives the job has nowhere to post.
 */
#include "decode_window/decode_job.h"

#include <mutex>
#include <thread>

#include "decode_window/latest_work.h"

namespace kvx::decode {

// A run posts its reports through the mailbox while the job is there; the job clears it when
// it goes, and posting holds the lock only for as long as queueing an event takes.
struct DecodeJob::Mailbox {
  std::mutex Lock;
  DecodeJob* Job = nullptr;

  template <typename Report>
  void Post(Report report) {
    const std::lock_guard guard(Lock);
    // Holding the lock while queueing means that once the destructor has cleared Job, no further
    // event can be queued for this job.
    if (Job != nullptr) QMetaObject::invokeMethod(Job, std::move(report), Qt::QueuedConnection);
  }
};

DecodeJob::DecodeJob(QObject* parent) : QObject(parent), mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->Job = this;
}

// Stop the run first, then cut it off from the job under the same lock that posting takes.
DecodeJob::~DecodeJob() {
  Cancel();
  const std::lock_guard guard(mailbox_->Lock);
  mailbox_->Job = nullptr;
}

void DecodeJob::Cancel() {
  // Bumping the generation turns every report already queued from the current run into one that
  // Deliver drops.
  ++generation_;
  running_ = false;
  stop_.request_stop();
}

void DecodeJob::Deliver(std::uint64_t generation, const DecodeRunResult& result) {
  if (generation != generation_) return;
  running_ = false;
  emit Finished(result);
}

void DecodeJob::DeliverProgress(std::uint64_t generation, int percent) {
  if (generation == generation_) emit Progress(percent);
}

void DecodeJob::Start(DecodeRequest request, ShownCapture capture,
                      std::vector<std::pair<std::string, DecoderInfo>> describe,
                      std::shared_ptr<AnnotationBudget> budget, std::size_t share) {
  Cancel();
  // A stop source that has been asked to stop stays stopped, so each run gets a new one.
  stop_ = std::stop_source();
  running_ = true;
  const std::uint64_t generation = generation_;
  // The thread owns everything it touches; nobody joins it.
  std::thread([mailbox = mailbox_, stop = stop_.get_token(), generation, budget = std::move(budget),
               share, request = std::move(request), capture = std::move(capture),
               describe = std::move(describe)] {
    std::shared_ptr<AnnotationStore> store = SharedStore({});
    for (const auto& [name, info] : describe) store->Describe(name, info);
    int reported = -1;
    RunControl control;
    control.Stop = stop;
    // Each annotation the run wants to keep is charged to the budget shared with the other runs,
    // under this run's share.
    control.MayKeep = [&budget, share] { return budget->Take(share); };
    control.Progress = [&](std::size_t done, std::size_t total) {
      // Guarding against a total of zero avoids a division by zero; 3 done of 7 gives 42. Posting
      // only on a change bounds the number of progress events.
      const int percent = static_cast<int>(done * 100 / std::max<std::size_t>(total, 1));
      if (percent == reported) return;
      reported = percent;
      mailbox->Post([generation, percent, mailbox = mailbox.get()] {
        if (mailbox->Job != nullptr) mailbox->Job->DeliverProgress(generation, percent);
      });
    };
    RunOutcome outcome = RunDecodeStreaming(
        request, *capture.Samples, capture.Settings.FrequencyIndex,
        [&](const Annotation& a) { store->Append(a); }, control);
    // The share is returned to the budget whether or not the run was stopped, before the stop
    // check.
    budget->Finish(share);
    if (stop.stop_requested()) return;
    store->Finish();
    DecodeRunResult result{std::move(store), std::move(outcome)};
    mailbox->Post([generation, result = std::move(result), mailbox = mailbox.get()] {
      if (mailbox->Job != nullptr) mailbox->Job->Deliver(generation, result);
    });
  }).detach();
}

}  // namespace kvx::decode
