#pragma once
// The Decode window: choose a decoder from a filterable list, assign its channels, set its
// options, Run; the annotations show in a table that can be filtered by class, saved as CSV,
// and a double click on a row centres the annotation's start in the main diagram. A new capture
// on screen is decoded again with the same settings. A window of its own, owned by the main
// window so that it closes with it.
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "decode/decode_job.h"
#include "decode/decode_request.h"
#include "decode/decode_run.h"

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
class DecoderSettings;

class DecodeWindow : public QWidget {
  Q_OBJECT
 public:
  explicit DecodeWindow(FormView& view);

  // Shows the main window's Decode window, made on first use.
  static DecodeWindow* Open(FormView& view);

  // Runs the chosen decoder with the settings shown on the capture on screen.
  void Run();
  // Saves the rows the table shows as CSV, asking for a file name.
  void SaveTable();
  // The most annotations a run keeps (a test lowers it).
  void SetMaxAnnotations(std::size_t count) { maxAnnotations_ = count; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowDecoders();
  void ChooseDecoder();
  // Runs the decoder on the capture on screen; the form shows it, the table empties until the
  // results come. `message` may hold %1 for the number of samples.
  void StartRun(StackedDecoder decoder, const QString& message);
  void ShowInForm(const StackedDecoder& decoder);
  void ShowTitle(const DecoderInfo& decoder);
  void Finished(const DecodeRunResult& result);
  void ShowClasses(const DecoderInfo& decoder);
  void FilterClasses();
  void ShowCount();
  void CaptureChanged();
  void CentreOnRow(const QModelIndex& index);
  void SetStatus(const QString& text);

  FormView& view_;
  std::vector<DecoderInfo> decoders_;
  std::map<std::string, int> rememberedChannels_;
  std::optional<StackedDecoder> lastRun_;
  std::uint32_t runPeriodNs_ = 500;
  std::int32_t runFrequencyIndex_ = 0;
  RunOutcome outcome_;
  std::size_t maxAnnotations_ = kMaxKeptAnnotations;  // of the run the table shows

  QLineEdit* filter_;
  QTreeWidget* list_;
  QLabel* title_;
  DecoderSettings* settings_;
  QPushButton* run_;
  QProgressBar* progress_;
  QLabel* status_;
  QComboBox* classFilter_;
  QTableView* table_;
  QPushButton* save_;
  AnnotationTable* model_;
  QSortFilterProxyModel* shown_;
  DecodeJob* job_;
};

}  // namespace kvx::decode
