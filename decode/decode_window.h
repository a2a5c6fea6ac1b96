#pragma once
// The Decode window: choose a decoder from a filterable list, assign its channels, set its
// options, Run; the annotations show in a table that can be filtered by class, saved as CSV,
// and a double click on a row centres the annotation's start in the main diagram. A new capture
// on screen is decoded again with the same settings. A window of its own, owned by the main
// window so that it closes with it.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "decode/decode_job.h"
#include "decode/decode_request.h"
#include "decode/decode_run.h"
#include "decode/decoder_catalogue.h"
#include "decode/decoder_entry.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTreeWidget;

namespace kvx {
class FormView;
}

namespace kvx::decode {

class AnnotationTable;
class DecodeJob;
class DiagramAnnotations;
class SearchBar;
class DecoderSettings;

class DecodeWindow : public QWidget {
  Q_OBJECT
 public:
  explicit DecodeWindow(FormView& view);

  // Shows the main window's Decode window, made on first use.
  static DecodeWindow* Open(FormView& view);

  // Applies the settings shown to the chosen decoder of the list (adds it when there is none)
  // and runs the list on the capture on screen.
  void Run();
  // Adds the decoder with the settings shown to the list and runs the list.
  void Add();
  // Takes the chosen decoder off the list and runs the rest.
  void Remove();
  // Stops decoding the list's decoder `index` without waiting for it; the others go on and are
  // shown, that one is marked cancelled.
  void CancelDecoder(int index);
  // Whether the list's decoder `index` is still being decoded.
  bool Decoding(int index) const;

  // The decoders of the list, and what the last finished run of it gave.
  const std::vector<DecoderEntry>& Decoders() const { return decoderList_; }
  // The list as it was run, and its instance names stack by stack (as the annotations carry
  // them); the annotations shown.
  const std::vector<DecoderEntry>& RanDecoders() const { return ran_; }
  const std::vector<std::vector<std::string>>& RanNames() const { return ranNames_; }
  std::shared_ptr<const AnnotationStore> Results() const;
  const DecoderInfo* Info(const std::string& id) const;

 signals:
  // The results were replaced (emptied at the start of a run, filled at its end).
  void ResultsChanged();
  // A decoder was ticked or unticked for the diagram.
  void ShownChanged();

 public:
  // Saves the rows the table shows as CSV, asking for a file name.
  void SaveTable();
  // Whether the decoders are known (they are read off the user-interface thread when the first
  // window opens); until then the choice of decoders is empty and nothing runs.
  bool DecodersKnown() const { return decodersKnown_; }
  // The most annotations a run keeps (a test lowers it).
  void SetMaxAnnotations(std::size_t count) { maxAnnotations_ = count; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Fills the choice of decoders, then runs the remembered list on the capture on screen.
  void ShowDecoders(const DecoderCatalogue& catalogue);
  void ChooseDecoder();
  // Remembers the list and runs it on the capture on screen; the form shows the chosen
  // decoder, the table empties until the results come. `message` may hold %1 for the number of
  // samples.
  void StartRun(const QString& message);
  DecoderEntry FormEntry() const;
  void ShowEntries();
  // Changes how the list's decoder `index` is drawn, and so the run's, when it is the same one.
  void ChangeDrawing(std::size_t index, const std::function<void(DecoderEntry&)>& change);
  // The menu of the rows a decoder of the list draws.
  void ChooseRows(int index, const QPoint& globalAt);
  void ShowResults();
  void ShowInForm(const DecoderEntry& entry);
  // The decoders that may be stacked on `bottom`, `chosen` (with its options) the one shown.
  void ShowUpperDecoders(const DecoderInfo& bottom, const StackedDecoder* chosen);
  // The options of the stacked decoder chosen, preset from `options`.
  void ShowUpperOptions(const std::map<std::string, OptionValue>& options);
  void ShowTitle(const DecoderInfo& decoder);
  // Each decoder of the list decodes on a thread of its own, so that one can be stopped alone.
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
  // Stops every run of the list without waiting for any.
  void CancelRuns();
  void EntryFinished(const DecodeJob* job, const DecodeRunResult& result);
  void EntryProgress(const DecodeJob* job, int percent);
  // Shows what the runs that finished gave, together, in the order of the list.
  void ShowFinished();
  void ShowCancel();
  void ShowClasses();
  void FilterClasses();
  void ShowCount();
  void CaptureChanged();
  void CentreOnRow(const QModelIndex& index);
  // Selects the table row of an annotation (an index into the results) without moving the
  // diagram.
  void ChooseRow(std::size_t annotation);
  // Centres the diagram on an annotation as Goto does, chooses its row and frames its box.
  void GoTo(std::size_t annotation);
  void SearchShown();

 public:
  DiagramAnnotations& Diagram() const { return *diagram_; }

 private:
  void SetStatus(const QString& text);

  FormView& view_;
  std::vector<DecoderInfo> decoders_;
  bool decodersKnown_ = false;  // decoders_ is filled; runs can start
  std::map<std::string, int> rememberedChannels_;
  std::vector<DecoderEntry> decoderList_;
  int current_ = -1;  // the decoder of the list the form shows
  std::vector<DecoderEntry> ran_;
  std::vector<std::vector<std::string>> ranNames_;
  std::uint32_t runPeriodNs_ = 500;
  std::int32_t runFrequencyIndex_ = 0;
  RunOutcome outcome_;
  std::size_t maxAnnotations_ = kMaxKeptAnnotations;  // of the run the table shows

  QLineEdit* filter_;
  QTreeWidget* list_;
  QLabel* title_;
  DecoderSettings* settings_;
  DecoderSettings* upperSettings_;  // the options of the stacked decoder, when there is one
  QPushButton* run_;
  QPushButton* add_;
  QPushButton* remove_;
  QComboBox* upper_;
  QTreeWidget* entries_;
  QProgressBar* progress_;
  QLabel* status_;
  QComboBox* classFilter_;
  QTableView* table_;
  QPushButton* save_;
  AnnotationTable* model_;
  QSortFilterProxyModel* shown_;
  std::vector<EntryRun> runs_;  // one per decoder of ran_
  QPushButton* cancel_;
  DiagramAnnotations* diagram_;
  // The diagram whose presses choose a row, known from the start: the filter also sees events
  // while the main window is being taken apart, when the view must no longer be asked.
  QPointer<QWidget> diagramWidget_;
  SearchBar* search_;
  bool choosingFromDiagram_ = false;
};

}  // namespace kvx::decode
