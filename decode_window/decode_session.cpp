/*
 * Holds the main window's decoder list and runs it. Each stack of the list's request gets its own
 * DecodeJob, and all of them share one AnnotationBudget. As each job finishes or is cancelled,
 * Collect merges what the finished ones gave, in list order, on a LatestWork and then replaces
 * results_. The list is restored and run only after ShowDecoders receives the catalogue, and a
 * capture change cancels the runs and starts them again. Put, Remove, Forget and ChangeDrawing
 * write the list back through Remember. ran_ and ranNames_ keep the list as last run, so the
 * results stay described by it rather than by later edits.
 */
#include "decode_window/decode_session.h"

#include <QWidget>

#include <algorithm>

#include "app/form_view.h"
#include "decode_window/decode_job.h"
#include "decode_window/decoder_catalogue.h"
#include "decode_window/diagram_annotations.h"
#include "decode_window/latest_work.h"
#include "decode_window/remembered_decoders.h"
#include "settings/capture_settings.h"

namespace kvx::decode {

// Parenting to the window lets Of find the session again by its object name as a direct child.
DecodeSession::DecodeSession(FormView& view, RememberedList remembered)
    : QObject(&view.WindowParent()),
      view_(view),
      remembered_(std::move(remembered)),
      maxAnnotations_(kMaxKeptAnnotations),
      compose_(new LatestWork(this)),
      diagram_(new DiagramAnnotations(*this)) {
  setObjectName(QStringLiteral("DecodeSession"));
  connect(&view_, &FormView::CaptureChanged, this, &DecodeSession::CaptureChanged);
  // ShowDecoders runs when the catalogue is given, possibly long after construction.
  WhenDecodersKnown(this, [this](const DecoderCatalogue& catalogue) { ShowDecoders(catalogue); });
}

DecodeSession& DecodeSession::Of(FormView& view) {
  auto* session = view.WindowParent().findChild<DecodeSession*>(QStringLiteral("DecodeSession"),
                                                                Qt::FindDirectChildrenOnly);
  // The new session is owned by its QObject parent, so only the first call creates one.
  return session != nullptr ? *session : *new DecodeSession(view, ReadRememberedDecoders());
}

void DecodeSession::ShowDecoders(const DecoderCatalogue& catalogue) {
  // On a catalogue failure nothing is restored and decodersKnown_ stays as it was, but
  // DecodersArrived is still emitted so the failure can be shown.
  catalogueFailure_ = catalogue.Failure;
  if (catalogue.Failure.empty()) {
    decodersKnown_ = true;
    decoders_ = catalogue.Decoders;
    RestoredList restored =
        RestoreDecoders(remembered_.Entries, [this](const std::string& id) { return Info(id); });
    list_ = std::move(restored.Decoders);
    unrestored_ = std::move(restored.Unrestored);
    // Entries that fail to restore now join those already kept as unrestored; clearing Entries
    // afterwards keeps them from being restored twice.
    unrestored_.insert(unrestored_.end(), remembered_.Unrestored.begin(),
                       remembered_.Unrestored.end());
    remembered_.Entries.clear();
    // The form shows the remembered list's first decoder.
    if (!list_.empty()) current_ = std::max(current_, 0);
  }
  emit DecodersArrived();
  // The remembered list decodes what is on screen.
  if (decodersKnown_ && !list_.empty() && !view_.Capture().Samples->empty())
    Run(QStringLiteral("Decoding %1 samples..."));
}

const DecoderInfo* DecodeSession::Info(const std::string& id) const {
  const auto info = std::ranges::find(decoders_, id, &DecoderInfo::Id);
  return info == decoders_.end() ? nullptr : &*info;
}

void DecodeSession::Put(int index, DecoderEntry entry) {
  // Putting an equal entry at the same index only changes the current decoder and writes nothing.
  if (index >= 0 && index < static_cast<int>(list_.size())) {
    current_ = index;
    // Run again as it was: the settings file stays as it is.
    if (list_[static_cast<std::size_t>(index)] == entry) return;
    list_[static_cast<std::size_t>(index)] = std::move(entry);
  } else {
    list_.push_back(std::move(entry));
    current_ = static_cast<int>(list_.size()) - 1;
  }
  Remember();
}

void DecodeSession::Remove(int index) {
  if (index < 0 || index >= static_cast<int>(list_.size())) return;
  list_.erase(list_.begin() + index);
  // The current decoder is clamped to the shortened list: removing index 2 of three with current 2
  // leaves 1, and emptying the list leaves -1.
  current_ = std::min(current_, static_cast<int>(list_.size()) - 1);
  Remember();
}

void DecodeSession::Forget(int unrestored) {
  if (unrestored < 0 || unrestored >= static_cast<int>(unrestored_.size())) return;
  unrestored_.erase(unrestored_.begin() + unrestored);
  Remember();
}

void DecodeSession::Remember() const { RememberDecoders(list_, unrestored_, remembered_.Source); }

void DecodeSession::ChangeDrawing(std::size_t index,
                                  const std::function<void(DecoderEntry&)>& change) {
  if (index >= list_.size()) return;
  DecoderEntry& entry = list_[index];
  // The run of the list as it is draws the same decoder differently at once.
  if (index < ran_.size() && ran_[index] == entry) change(ran_[index]);
  change(entry);
  Remember();
  emit ShownChanged();
}

void DecodeSession::RememberChannels(const std::map<std::string, int>& channels) {
  // Later assignments overwrite earlier ones of the same channel id.
  for (const auto& [channel, index] : channels) rememberedChannels_[channel] = index;
}

void DecodeSession::Run(const QString& message) {
  // Until the decoders are known, the list waits; it runs as soon as they are.
  if (!decodersKnown_) return;
  // Old runs are stopped and results emptied before the empty-list and empty-capture checks, so
  // stale results are never shown with the new message.
  CancelRuns();
  ran_ = list_;
  ranNames_.clear();
  results_ = std::make_shared<const AnnotationStore>();
  failures_.clear();
  notDecoded_.reset();
  emit ResultsChanged();
  const ShownCapture& capture = view_.Capture();
  if (list_.empty()) {
    emit RunStarted(QStringLiteral("Choose a decoder."));
    return;
  }
  if (capture.Samples->empty()) {
    emit RunStarted(QStringLiteral("There is no capture to decode."));
    return;
  }
  runFrequencyIndex_ = static_cast<std::int32_t>(capture.Settings.FrequencyIndex);
  // Falls back to 1 when the frequency index gives no period.
  runPeriodNs_ = SamplePeriodNs(capture.Settings.FrequencyIndex).value_or(1);
  if (current_ >= 0) RememberChannels(list_[static_cast<std::size_t>(current_)].Decoder.Channels);
  const DecodeRequest request = RequestOf(list_);
  ranNames_ = InstanceNames(request);
  // One bound for the whole list, shared among its decoders.
  const auto budget = std::make_shared<AnnotationBudget>(maxAnnotations_, request.Stacks.size());
  for (const DecoderStack& stack : request.Stacks) {
    // Each stack runs as a request of its own, so its instance names are those of a lone run; two
    // i2c stacks are both i2c here, while ranNames_ calls the second i2c-2.
    DecodeRequest own{{stack}, request.Keep};
    EntryRun run;
    run.Names = InstanceNames(own).front();
    std::vector<std::pair<std::string, DecoderInfo>> describe;
    for (std::size_t k = 0; k < stack.size(); ++k)
      if (const DecoderInfo* info = Info(stack[k].Id)) describe.emplace_back(run.Names[k], *info);
    run.Job = new DecodeJob(this);
    connect(run.Job, &DecodeJob::Progress, this,
            [this, job = run.Job](int percent) { EntryProgress(job, percent); });
    connect(run.Job, &DecodeJob::Finished, this,
            [this, job = run.Job](const DecodeRunResult& result) { EntryFinished(job, result); });
    // The capture is passed by value, so the thread holds its own copy.
    run.Job->Start(std::move(own), capture, std::move(describe), budget, runs_.size());
    runs_.push_back(std::move(run));
  }
  emit RunStarted(message.contains(QLatin1String("%1")) ? message.arg(capture.Samples->size())
                                                        : message);
}

void DecodeSession::CancelRuns() {
  // Each job drops what its run would still report; the run ends on its own thread. So do the
  // results being put together.
  compose_->Drop();
  for (EntryRun& run : runs_) {
    run.Job->Cancel();
    // deleteLater rather than delete, so a job can still be reached by signals already in flight
    // without waiting for its thread.
    run.Job->deleteLater();
  }
  runs_.clear();
  emit RunsChanged();
}

void DecodeSession::CancelDecoder(int index) {
  if (!Decoding(index)) return;
  // Collect runs again so the results keep what the finished decoders gave; a cancelled run no
  // longer counts as decoding.
  EntryRun& run = runs_[static_cast<std::size_t>(index)];
  run.Job->Cancel();
  run.Now = EntryRun::State::Cancelled;
  emit RunsChanged();
  Collect();
}

bool DecodeSession::Decoding(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < runs_.size() &&
         runs_[static_cast<std::size_t>(index)].Now == EntryRun::State::Decoding;
}

bool DecodeSession::Decoding() const {
  return std::ranges::any_of(
      runs_, [](const EntryRun& run) { return run.Now == EntryRun::State::Decoding; });
}

void DecodeSession::EntryProgress(const DecodeJob* job, int percent) {
  int sum = 0;
  for (EntryRun& run : runs_) {
    if (run.Job == job) run.Percent = percent;
    // Finished and cancelled runs count as 100: runs at 40 (decoding), finished and cancelled give
    // (40+100+100)/3 = 80.
    sum += run.Now == EntryRun::State::Decoding ? run.Percent : 100;
  }
  if (!runs_.empty()) emit Progress(sum / static_cast<int>(runs_.size()));
}

void DecodeSession::EntryFinished(const DecodeJob* job, const DecodeRunResult& result) {
  const auto run = std::ranges::find(runs_, job, &EntryRun::Job);
  // Results from a job no longer in runs_, or one already cancelled, are ignored.
  if (run == runs_.end() || run->Now != EntryRun::State::Decoding) return;
  const auto e = static_cast<std::size_t>(run - runs_.begin());
  run->Now = EntryRun::State::Finished;
  run->Annotations = result.Annotations;
  run->Outcome = result.Outcome;
  for (DecoderFailure& failure : run->Outcome.Failures)
    if (const auto k = std::ranges::find(run->Names, failure.Decoder); k != run->Names.end())
      failure.Decoder = ranNames_.at(e).at(static_cast<std::size_t>(k - run->Names.begin()));
  emit RunsChanged();
  Collect();
}

void DecodeSession::Collect() {
  std::vector<DecoderFailure> failures;
  std::optional<DecodeError> error;
  bool allFailed = true;  // every run that ended could not run at all
  // What each run that finished gave, its decoders named as in the list's run.
  std::vector<std::shared_ptr<const AnnotationStore>> stores;
  std::vector<AnnotationStore::Part> parts;
  std::size_t annotations = 0;
  for (std::size_t e = 0; e < runs_.size() && e < ranNames_.size(); ++e) {
    const EntryRun& run = runs_[e];
    if (run.Now != EntryRun::State::Finished) {
      // A cancelled run clears allFailed, while one still decoding leaves it as it is.
      allFailed = allFailed && run.Now == EntryRun::State::Decoding;
      continue;
    }
    if (run.Outcome.Error) {
      // An errored run contributes nothing, and only the first error is kept.
      if (!error) error = run.Outcome.Error;
      continue;
    }
    allFailed = false;
    AnnotationStore::Part& part = parts.emplace_back();
    part.Store = run.Annotations.get();
    for (std::size_t k = 0; k < run.Names.size() && k < ranNames_[e].size(); ++k)
      if (run.Names[k] != ranNames_[e][k]) part.Rename.emplace_back(run.Names[k], ranNames_[e][k]);
    stores.push_back(run.Annotations);
    annotations += run.Annotations->Size();
    failures.insert(failures.end(), run.Outcome.Failures.begin(), run.Outcome.Failures.end());
  }
  std::optional<DecodeError> notDecoded;
  // Only when nothing is decoding and every run finished with an error: the first error is
  // reported and the results are emptied.
  if (!Decoding() && allFailed && error) {
    notDecoded = error;
    stores.clear();
    parts.clear();
  }
  // A million annotations take a while to merge: off the window's thread.
  compose_->Run<std::shared_ptr<const AnnotationStore>>(
      annotations,
      [stores = std::move(stores),
       parts = std::move(parts)]() -> std::shared_ptr<const AnnotationStore> {
        if (parts.empty()) return std::make_shared<const AnnotationStore>();
        // One run named as in the list's: its own results as they are.
        if (parts.size() == 1 && parts.front().Rename.empty()) return stores.front();
        return SharedStore(AnnotationStore::Merge(parts));
      },
      [this, failures = std::move(failures),
       notDecoded = std::move(notDecoded)](std::shared_ptr<const AnnotationStore> store) {
        // The results, failures and notDecoded_ are replaced together on this thread, before
        // either signal.
        results_ = std::move(store);
        failures_ = failures;
        notDecoded_ = notDecoded;
        emit ResultsChanged();
        emit Collected();
      });
}

void DecodeSession::CaptureChanged() {
  // The results belong to the capture that was on screen; the list runs on the new one.
  CancelRuns();
  // The results are emptied even while the decoders are unknown and nothing will run.
  results_ = std::make_shared<const AnnotationStore>();
  emit ResultsChanged();
  if (!decodersKnown_) return;
  if (list_.empty()) {
    emit RunStarted(QStringLiteral("A new capture is on screen."));
    return;
  }
  Run(QStringLiteral("Decoding the new capture..."));
}

}  // namespace kvx::decode
