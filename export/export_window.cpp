/*
 * Builds the Export window once and keeps it, with its settings, as a child of the main window.
 * The format box and the file name's extension steer each other: a known extension typed or
 * browsed to selects its format with the box's signal blocked, and choosing a format rewrites such
 * an extension. Export checks everything it can on this thread before it hands an ExportTask to
 * the job, whose result comes back through Done. ShowState works out each button's state and the
 * status line afresh from the widgets, and runs after every change. Hiding the window cancels a
 * running job, and no Done follows.
 */
#include "export/export_window.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

#include "app/form_view.h"
#include "files/write_target.h"
#include "platform/accessibility.h"
#include "platform/ui_services.h"

namespace kvx {

namespace {

// The picture's zooms, as the window's Zoom menu names them.
constexpr std::int32_t kZooms[] = {1, 2, 4, 8};

// The size is passed explicitly because a string_view need not end in a null character.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Extension(ExportFormat format) { return QLatin1Char('.') + Text(NameOf(format).Name); }

// "Value change dump (*.vcd)", as a file dialog shows its file types.
QString TypeName(ExportFormat format) {
  return QStringLiteral("%1 (*%2)").arg(Text(NameOf(format).Description), Extension(format));
}

// Only the last component of the path is looked at, so a dot in a folder's name never chooses a
// format.
std::optional<ExportFormat> FormatOfName(const QString& name) {
  return ExportFormatOfName(QFileInfo(name).fileName().toStdString());
}

// The local 8-bit form the file system uses, which is what lstat, CheckWritable and the job
// receive.
std::string FileSystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Anything at that name counts, a dangling link included: a save writes over whatever is
// there, or through a link to what it names, so it asks first.
bool NameTaken(const std::string& path) {
  // lstat looks at a link itself rather than following it, so a link whose target is missing still
  // counts as taken.
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Returns the same widget, so that it can be made, named and stored in a single member
// initializer.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

// The widgets are made without a parent; the QFormLayout installed on this dialog reparents every
// widget added to it, so the dialog owns them all.
ExportWindow::ExportWindow(FormView& view)
    : QDialog(&view.WindowParent()),
      view_(view),
      job_(new ExportJob(this)),
      format_(Named(new QComboBox, "ExportFormat")),
      fileName_(Named(new QLineEdit, "ExportFileName")),
      browse_(Named(new QPushButton(QStringLiteral("&Browse...")), "ExportBrowse")),
      changesOnly_(Named(
          new QCheckBox(QStringLiteral("&Only the first row and the rows where a level changes")),
          "ExportChangesOnly")),
      atZoom_(Named(new QRadioButton(QStringLiteral("&Zoom")), "ExportAtZoom")),
      zoom_(Named(new QComboBox, "ExportZoom")),
      fitWidth_(Named(new QRadioButton(QStringLiteral("Fit &into")), "ExportFitWidth")),
      width_(Named(new QSpinBox, "ExportWidth")),
      status_(Named(new QLabel, "ExportStatus")),
      export_(Named(new QPushButton(QStringLiteral("&Export")), "ExportButton")),
      close_(Named(new QPushButton(QStringLiteral("Close")), "ExportCloseButton")) {
  // Open finds the existing window by this name, so the two must match.
  setObjectName(QStringLiteral("ExportWindow"));
  view_.AttachWindow(*this, QStringLiteral("Export"));
  InstallAccessibleInterfaces();

  // Format() casts the box's index to ExportFormat, and the name handlers set the index from an
  // ExportFormat, so kExportFormats must list the formats in enum order.
  for (const ExportFormatName& format : kExportFormats) format_->addItem(TypeName(format.Format));
  // Gives "100%", "200%", "400%" and "800%"; Request indexes kZooms with this box's index.
  for (const std::int32_t zoom : kZooms) zoom_->addItem(QStringLiteral("%1%").arg(zoom * 100));
  zoom_->setAccessibleName(QStringLiteral("Zoom"));
  // korvex-cli draws a sample a pixel unless told a zoom or a width.
  atZoom_->setChecked(true);
  width_->setRange(1, static_cast<int>(kMaxDiagramPictureWidth));
  // The view's width is clamped into the spin box's range, so a view 0 pixels wide proposes 1.
  width_->setValue(std::clamp(view_.ViewWidth(), 1, static_cast<int>(kMaxDiagramPictureWidth)));
  width_->setSuffix(QStringLiteral(" pixels"));
  width_->setAccessibleName(QStringLiteral("Picture width"));
  fitWidth_->setToolTip(QStringLiteral(
      "Every sample in this width: where a channel has both levels in one column, a bar"));
  // Room for a path of some length.
  fileName_->setMinimumWidth(fileName_->fontMetrics().averageCharWidth() * 48);
  status_->setWordWrap(true);
  // Return exports, from whichever field it is pressed in.
  export_->setDefault(true);
  // A focused auto-default button would become the default; turning that off keeps Return on
  // Export even when Browse or Close has focus.
  for (QPushButton* other : {browse_, close_}) other->setAutoDefault(false);

  auto* file = new QHBoxLayout;
  file->addWidget(fileName_, 1);
  file->addWidget(browse_);
  auto* picture = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{atZoom_, zoom_, fitWidth_, width_})
    picture->addWidget(w);
  picture->addStretch(1);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(export_, QDialogButtonBox::ActionRole);
  buttons->addButton(close_, QDialogButtonBox::RejectRole);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("&Format:"), format_);
  // A row of a layout gets no buddy of its own: the label names the field it belongs to.
  auto* fileLabel = new QLabel(QStringLiteral("F&ile:"));
  fileLabel->setBuddy(fileName_);
  form->addRow(fileLabel, file);
  form->addRow(QStringLiteral("CSV:"), changesOnly_);
  form->addRow(QStringLiteral("Picture:"), picture);
  form->addRow(status_);
  form->addRow(buttons);

  // The box is set from code in two places, and both block this signal so that the name is not
  // rewritten.
  connect(format_, &QComboBox::currentIndexChanged, this, [this] { ChooseFormat(Format()); });
  // textEdited fires only for the user's edits and not for setText, so ChooseFormat, Propose and
  // Browse do not loop back through here.
  connect(fileName_, &QLineEdit::textEdited, this, [this](const QString& name) {
    // The name's extension chooses the format, and leaves the name as typed.
    if (const std::optional<ExportFormat> named = FormatOfName(name)) {
      const QSignalBlocker quiet(format_);
      format_->setCurrentIndex(static_cast<int>(*named));
    }
    ShowState();
  });
  connect(browse_, &QPushButton::clicked, this, &ExportWindow::Browse);
  // The two radio buttons share a parent and are auto-exclusive, so either choice toggles atZoom_,
  // and this one connection covers both.
  connect(atZoom_, &QRadioButton::toggled, this, &ExportWindow::ShowState);
  connect(export_, &QPushButton::clicked, this, &ExportWindow::Export);
  connect(close_, &QPushButton::clicked, this, &ExportWindow::reject);
  // The job is this dialog's child, so Finished is delivered on this thread.
  connect(job_, &ExportJob::Finished, this, &ExportWindow::Done);
  connect(&view_, &FormView::CaptureChanged, this, &ExportWindow::ShowState);
  ShowState();
}

// Reuses the main window's direct child when there is one, so the settings from the last use
// remain, and brings it to the front whether it is new or not.
ExportWindow* ExportWindow::Open(FormView& view) {
  auto* window = view.WindowParent().findChild<ExportWindow*>(QStringLiteral("ExportWindow"),
                                                              Qt::FindDirectChildrenOnly);
  if (window == nullptr) window = new ExportWindow(view);
  window->Propose();
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

// currentIndex is -1 while the box is empty; that case is read as the first format.
ExportFormat ExportWindow::Format() const {
  return static_cast<ExportFormat>(std::max(0, format_->currentIndex()));
}

// For example, "run.vcd" becomes "run.csv" when CSV is chosen; a name with no known extension,
// such as "run", is left alone and gets its extension at export.
void ExportWindow::ChooseFormat(ExportFormat format) {
  // A name that ends in one format's extension takes the new one's.
  const QString name = fileName_->text();
  if (FormatOfName(name)) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    fileName_->setText(name.left(dot) + Extension(format));
  }
  ShowState();
}

// proposed_ lets a name the window set itself give way to a new capture's name, while a name the
// user typed stays. For example, "/data/a.b.kvx" exported as VCD is proposed as "/data/a.b.vcd",
// because completeBaseName drops only the last suffix.
void ExportWindow::Propose() {
  // The capture's own name and folder, unless a name of the user's stands there.
  if (!fileName_->text().isEmpty() && fileName_->text() != proposed_) return;
  const QFileInfo capture(view_.Capture().FileName);
  proposed_ = capture.absoluteDir().filePath(capture.completeBaseName() + Extension(Format()));
  fileName_->setText(proposed_);
  ShowState();
}

void ExportWindow::Browse() {
  const ExportFormat format = Format();
  FileDialogRequest request;
  // For example, "Value change dump (*.vcd)|*.vcd".
  request.Filter = TypeName(format) + QStringLiteral("|*") + Extension(format);
  request.ProposedName = fileName_->text();
  const std::optional<QString> chosen = view_.Ui().SaveFileName(request);
  // A cancelled dialog leaves the name and the format as they were.
  if (!chosen) return;
  fileName_->setText(*chosen);
  if (const std::optional<ExportFormat> named = FormatOfName(*chosen)) {
    const QSignalBlocker quiet(format_);
    format_->setCurrentIndex(static_cast<int>(*named));
  }
  ShowState();
}

// format is both read and written. With CSV chosen, "out.png" stays as it is and turns format into
// Png, while "out" becomes "out.csv".
QString ExportWindow::FileNameFor(ExportFormat& format) const {
  const QString name = fileName_->text();
  if (const std::optional<ExportFormat> named = FormatOfName(name)) {
    format = *named;
    return name;
  }
  return name + Extension(format);
}

ExportRequest ExportWindow::Request(ExportFormat format, std::size_t sampleCount) const {
  ExportRequest request;
  request.Format = format;
  // The box may stay checked while another format is chosen; it counts only for CSV.
  request.ChangesOnly = format == ExportFormat::Csv && changesOnly_->isChecked();
  request.Picture.From = 0;
  request.Picture.To = sampleCount;
  // Zoom is always filled in; Width is 0 unless Fit into is chosen.
  request.Picture.Zoom = kZooms[std::max(0, zoom_->currentIndex())];
  request.Picture.Width = fitWidth_->isChecked() ? width_->value() : 0;
  return request;
}

void ExportWindow::Export() {
  const ShownCapture capture = view_.Capture();
  // The Export button is disabled in each of these cases, but Export is public, so it checks them
  // again and returns quietly.
  if (Writing() || capture.Samples->empty() || fileName_->text().isEmpty()) return;
  ExportFormat format = Format();
  const QString name = FileNameFor(format);
  const ExportRequest request = Request(format, capture.Samples->size());
  // The width is checked before any question about replacing, so the user is never asked to
  // replace a file and then refused.
  if (format == ExportFormat::Png) {
    const std::int64_t width = DiagramPictureWidth(capture.Samples->size(), request.Picture);
    if (width > kMaxDiagramPictureWidth)
      return Refuse(QStringLiteral("At %1 the picture would be %2 pixels wide, more than %3: "
                                   "choose a smaller zoom, or fit it into a width.")
                        .arg(zoom_->currentText())
                        .arg(width)
                        .arg(kMaxDiagramPictureWidth));
  }
  const std::string path = FileSystemPath(name);
  // Looked at once, here: the flag travels in the task, so the job replaces only what the user
  // agreed to replace.
  const bool replace = NameTaken(path);
  if (replace && view_.Ui().MessageDlg(MessageKind::Confirmation,
                                       QStringLiteral("%1 exists. Replace it?").arg(name),
                                       mbOK | mbCancel) != mbOK) {
    emit Finished(false);
    return;
  }
  // Known before the work is done, as the save would know it.
  if (const int error = CheckWritable(path)) return Refuse(CannotWriteText(name, error));
  // Set before the job starts, so that Done can name the file.
  writing_ = name;
  // The task shares the sample buffer through the shared_ptr, so the job's samples live on even if
  // the capture on screen changes.
  job_->Start({capture.Samples, capture.Settings.FrequencyIndex, request, path, replace});
  status_->setText(QStringLiteral("Writing %1...").arg(name));
  // Writing() is now true, which disables Export and turns Close into Cancel.
  ShowState();
}

// Every refused or failed export passes through here and emits a single Finished(false) after the
// box is closed.
void ExportWindow::Refuse(const QString& why) {
  status_->setText(QStringLiteral("Nothing was written."));
  view_.Ui().MessageDlg(MessageKind::Error, why, mbOK);
  emit Finished(false);
}

// An empty error means the file was written whole.
void ExportWindow::Done(const QString& error) {
  ShowState();
  if (!error.isEmpty()) return Refuse(error);
  status_->setText(QStringLiteral("Saved %1.").arg(writing_));
  emit Finished(true);
}

// Close, which reads Cancel while writing, calls reject, which hides the dialog; so the button and
// closing the window both end here. The job reports nothing once cancelled, so the status line is
// set here.
void ExportWindow::hideEvent(QHideEvent* event) {
  if (Writing()) {
    job_->Cancel();
    status_->setText(QStringLiteral("Cancelled."));
    ShowState();
  }
  QDialog::hideEvent(event);
}

// The "no capture" text is cleared only when it is the text showing, so "Saved ..." or "Writing
// ..." is not wiped by a later call.
void ExportWindow::ShowState() {
  const ExportFormat format = Format();
  const bool writing = Writing();
  const bool capture = !view_.Capture().Samples->empty();
  changesOnly_->setEnabled(format == ExportFormat::Csv);
  for (QWidget* w : std::initializer_list<QWidget*>{atZoom_, fitWidth_})
    w->setEnabled(format == ExportFormat::Png);
  // The zoom box is enabled only when its radio button is chosen, and the width box likewise.
  zoom_->setEnabled(format == ExportFormat::Png && atZoom_->isChecked());
  width_->setEnabled(format == ExportFormat::Png && fitWidth_->isChecked());
  export_->setEnabled(!writing && capture && !fileName_->text().isEmpty());
  close_->setText(writing ? QStringLiteral("Cancel") : QStringLiteral("Close"));
  const QString nothing = QStringLiteral("There is no capture on screen to export.");
  if (!capture)
    status_->setText(nothing);
  else if (status_->text() == nothing)
    status_->clear();
}

}  // namespace kvx
