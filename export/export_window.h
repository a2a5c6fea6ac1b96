#pragma once
// The Export window (Ctrl+Shift+E, or "Export..." beside the channel labels): the capture on
// screen written to a file exactly as korvex-cli export writes it, as a value change dump,
// comma-separated values, a PNG of its diagram or a sigrok session, with the options of
// korvex-cli that matter here (CSV changes only, the picture's zoom or width) and their
// defaults. The format is the one chosen, or the one the file name's extension names. The
// file is written beside the window, so that a large picture never holds the main window up;
// closing the window, or Cancel, leaves an export under way behind and writes nothing more.
// A window of its own, owned by the main window, made once and kept with its settings.
#include <QDialog>

#include <optional>

#include "export/capture_export.h"
#include "export/export_job.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kvx {

class FormView;

class ExportWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ExportWindow(FormView& view);

  // Shows the main window's Export window, made on first use, proposing a file named after the
  // capture on screen.
  static ExportWindow* Open(FormView& view);

  // Exports the capture on screen as the window is set: asks before replacing a file, refuses
  // what cannot be written or drawn with the reason in a box, and otherwise starts writing.
  void Export();
  bool Writing() const { return job_->Running(); }

 signals:
  // An export asked for ended: written, or not (refused with a box, or not to replace a file).
  void Finished(bool written);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  ExportFormat Format() const;
  void ChooseFormat(ExportFormat format);
  void Propose();
  void Browse();
  // The file name with the format's extension added when it names no format of its own, and
  // the format it is then written in.
  QString FileNameFor(ExportFormat& format) const;
  ExportRequest Request(ExportFormat format, std::size_t sampleCount) const;
  void Refuse(const QString& why);
  void Done(const QString& error);
  void ShowState();

  FormView& view_;
  ExportJob* job_;
  QComboBox* format_;
  QLineEdit* fileName_;
  QPushButton* browse_;
  QCheckBox* changesOnly_;
  QRadioButton* atZoom_;
  QComboBox* zoom_;
  QRadioButton* fitWidth_;
  QSpinBox* width_;
  QLabel* status_;
  QPushButton* export_;
  QPushButton* close_;
  QString proposed_;  // the name proposed last
  QString writing_;   // the file being written
};

}  // namespace kvx
