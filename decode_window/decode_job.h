#pragma once
// One decoding run at a time off the user-interface thread. Its progress and its result come
// back on the thread that owns the job. Cancelling, a new run or the job's end never wait for
// the run: it is told to stop and left to end on its own thread, holding its own copies of the
// request and the capture, and whatever it would still report is dropped.
#include <QObject>

#include <cstdint>
#include <memory>
#include <stop_token>

#include "app/form_view.h"
#include "decode/annotation_budget.h"
#include "decode/annotation_store.h"
#include "decode/decode_run.h"

namespace kvx::decode {

// The most annotations the runs of a list keep together: a decoder that reports without end is
// stopped there, well inside the memory of any machine the program runs on (some tens of bytes
// each, besides the texts, which repeat).
inline constexpr std::size_t kMaxKeptAnnotations = 1'000'000;

// What a finished run gives: its annotations in time order and how it ended.
struct DecodeRunResult {
  std::shared_ptr<const AnnotationStore> Annotations;
  RunOutcome Outcome;
};

class DecodeJob : public QObject {
  Q_OBJECT
 public:
  explicit DecodeJob(QObject* parent = nullptr);
  ~DecodeJob() override;

  // `describe` names the decoders whose rows the store should know, instance by instance. What
  // it keeps is bounded by `budget`, shared with other runs, as its run `share`.
  void Start(DecodeRequest request, ShownCapture capture,
             std::vector<std::pair<std::string, DecoderInfo>> describe,
             std::shared_ptr<AnnotationBudget> budget, std::size_t share);
  void Cancel();
  bool Running() const { return running_; }

  // Where a run reports to; shared with the runs, cleared when the job goes.
  struct Mailbox;

 signals:
  void Progress(int percent);
  void Finished(const kvx::decode::DecodeRunResult& result);

 private:
  void Deliver(std::uint64_t generation, const DecodeRunResult& result);
  void DeliverProgress(std::uint64_t generation, int percent);

  std::shared_ptr<Mailbox> mailbox_;
  std::stop_source stop_;
  std::uint64_t generation_ = 0;  // of the run whose reports count
  bool running_ = false;
};

}  // namespace kvx::decode
