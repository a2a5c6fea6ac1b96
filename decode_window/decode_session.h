#pragma once
// What decoding holds beside the main window, with or without the Decode window open: the list
// of decoders run, remembered between runs of the program; each decoder of it decoding the
// capture on screen on a thread of its own, again for each new capture; their results together,
// and their annotations drawn on the diagram. The Decode window shows and edits it.
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decode/annotation_store.h"
#include "decode/decode_run.h"
#include "decode/decoder_entry.h"
#include "decode_window/remembered_decoders.h"

namespace kvx {
class FormView;
}

namespace kvx::decode {

class DecodeJob;
class DiagramAnnotations;
class LatestWork;
struct DecoderCatalogue;
struct DecodeRunResult;

class DecodeSession : public QObject {
  Q_OBJECT
 public:
  // Restores the remembered list once the decoders are known, and runs it on each capture.
  DecodeSession(FormView& view, RememberedList remembered);

  // The main window's session, made on first use with the list the settings remember.
  static DecodeSession& Of(FormView& view);

  FormView& View() const { return view_; }

  // Whether the decoders are known (they are read off the user-interface thread when the session
  // starts); until then nothing runs. Why they cannot be, when the library does not start.
  bool DecodersKnown() const { return decodersKnown_; }
  const std::string& CatalogueFailure() const { return catalogueFailure_; }
  const std::vector<DecoderInfo>& AllDecoders() const { return decoders_; }
  const DecoderInfo* Info(const std::string& id) const;

  // The list, and the decoder of it the form shows (-1: none).
  const std::vector<DecoderEntry>& Decoders() const { return list_; }
  int Current() const { return current_; }
  void SetCurrent(int index) { current_ = index; }
  // Puts `entry` in place of the list's decoder `index`, or at its end (index -1 or past it);
  // it becomes the current one. Does not run the list. The list is remembered when it changed,
  // as with Remove, Forget and ChangeDrawing.
  void Put(int index, DecoderEntry entry);
  // Takes the list's decoder `index` off the list. Does not run the list.
  void Remove(int index);
  // Changes how the list's decoder `index` is drawn, and so the run's, when it is the same one.
  void ChangeDrawing(std::size_t index, const std::function<void(DecoderEntry&)>& change);
  // The remembered entries that do not restore, kept and written back as they were until the
  // user takes them off (Forget).
  const std::vector<UnrestoredEntry>& Unrestored() const { return unrestored_; }
  void Forget(int unrestored);

  // The channels assigned so far by channel id, the best guess for a decoder's channels of the
  // same name; `channels` are added to them.
  const std::map<std::string, int>& RememberedChannels() const { return rememberedChannels_; }
  void RememberChannels(const std::map<std::string, int>& channels);

  // Runs the list on the capture on screen. `message` may hold %1 for the number of samples;
  // it is given to RunStarted when the run starts.
  void Run(const QString& message);
  // Stops every run of the list without waiting for any.
  void CancelRuns();
  // Stops decoding the list's decoder `index` without waiting for it; the others go on and are
  // shown, that one is marked cancelled.
  void CancelDecoder(int index);
  // Whether the list's decoder `index` is still being decoded, or any is.
  bool Decoding(int index) const;
  bool Decoding() const;
  // The most annotations the decoders of the list keep together (a test lowers it).
  void SetMaxAnnotations(std::size_t count) { maxAnnotations_ = count; }

  // How each decoder of the last run is doing, in the list's order.
  struct EntryRun {
    enum class State { Decoding, Finished, Cancelled };
    DecodeJob* Job = nullptr;
    State Now = State::Decoding;
    // The names its decoders carry in its own run (i2c, eeprom24xx); in the list's they may
    // be numbered (i2c-2).
    std::vector<std::string> Names;
    std::shared_ptr<const AnnotationStore> Annotations;
    RunOutcome Outcome;  // its failures named as in the list's run
    int Percent = 0;
  };
  const std::vector<EntryRun>& Runs() const { return runs_; }

  // The list as it was last run, and its instance names stack by stack (as the annotations
  // carry them); what its decoders that finished gave, together; their failures; the reason
  // nothing was decoded, when every decoder that ended could not run at all.
  const std::vector<DecoderEntry>& RanDecoders() const { return ran_; }
  const std::vector<std::vector<std::string>>& RanNames() const { return ranNames_; }
  std::shared_ptr<const AnnotationStore> Results() const { return results_; }
  const std::vector<DecoderFailure>& Failures() const { return failures_; }
  const std::optional<DecodeError>& NotDecoded() const { return notDecoded_; }
  std::uint32_t RunPeriodNs() const { return runPeriodNs_; }
  std::int32_t RunFrequencyIndex() const { return runFrequencyIndex_; }

  DiagramAnnotations& Diagram() const { return *diagram_; }

 signals:
  // The decoders became known (or the library cannot start: CatalogueFailure()).
  void DecodersArrived();
  // A run of the list began, or could not (no decoder, no capture): what to tell the user.
  void RunStarted(const QString& message);
  // A decoder of the run finished or was cancelled, or every run was stopped.
  void RunsChanged();
  // A decoder of the run finished or was cancelled: the results hold what the finished ones
  // gave (after ResultsChanged).
  void Collected();
  void Progress(int percent);
  // The results were replaced (emptied at the start of a run, filled as its decoders finish).
  void ResultsChanged();
  // A decoder was ticked or unticked for the diagram, or the rows it draws changed.
  void ShownChanged();

 private:
  void ShowDecoders(const DecoderCatalogue& catalogue);
  void CaptureChanged();
  void EntryFinished(const DecodeJob* job, const DecodeRunResult& result);
  void EntryProgress(const DecodeJob* job, int percent);
  // Puts together what the runs that finished gave, in the order of the list.
  void Collect();
  void Remember() const;

  FormView& view_;
  std::vector<DecoderInfo> decoders_;
  bool decodersKnown_ = false;
  std::string catalogueFailure_;
  RememberedList remembered_;  // as read, until the decoders are known
  std::vector<DecoderEntry> list_;
  std::vector<UnrestoredEntry> unrestored_;
  int current_ = -1;
  std::map<std::string, int> rememberedChannels_;
  std::vector<DecoderEntry> ran_;
  std::vector<std::vector<std::string>> ranNames_;
  std::vector<EntryRun> runs_;  // one per decoder of ran_ while it runs
  std::shared_ptr<const AnnotationStore> results_ = std::make_shared<const AnnotationStore>();
  std::vector<DecoderFailure> failures_;
  std::optional<DecodeError> notDecoded_;
  std::uint32_t runPeriodNs_ = 500;
  std::int32_t runFrequencyIndex_ = 0;
  std::size_t maxAnnotations_;
  LatestWork* compose_;  // puts the results together
  DiagramAnnotations* diagram_;
};

}  // namespace kvx::decode
