#include "decode/decode_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/form_view.h"
#include "decode/annotation_format.h"
#include "decode/annotation_table.h"
#include "decode/channel_guess.h"
#include "decode/decode_job.h"
#include "decode/decoder_settings.h"
#include "decode/engine.h"
#include "files/file_io.h"
#include "platform/accessibility.h"
#include "platform/ui_services.h"
#include "settings/capture_settings.h"

namespace kvx::decode {

namespace {

constexpr int kIdRole = Qt::UserRole;

QString Text(const std::string& text) { return QString::fromStdString(text); }

template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

DecodeWindow::DecodeWindow(FormView& view)
    : QWidget(&view.WindowParent(), Qt::Window),
      view_(view),
      filter_(Named(new QLineEdit, "DecoderFilter")),
      list_(Named(new QTreeWidget, "DecoderList")),
      title_(Named(new QLabel, "DecoderTitle")),
      settings_(Named(new DecoderSettings, "DecoderSettings")),
      run_(Named(new QPushButton(QStringLiteral("&Run")), "RunButton")),
      progress_(Named(new QProgressBar, "DecodeProgress")),
      status_(Named(new QLabel, "DecodeStatus")),
      classFilter_(Named(new QComboBox, "ClassFilter")),
      table_(Named(new QTableView, "ResultsTable")),
      save_(Named(new QPushButton(QStringLiteral("&Save CSV...")), "SaveCsvButton")),
      model_(new AnnotationTable(this)),
      shown_(new QSortFilterProxyModel(this)),
      job_(new DecodeJob(this)) {
  setObjectName(QStringLiteral("DecodeWindow"));
  setWindowTitle(QStringLiteral("Decode"));
  InstallAccessibleInterfaces();

  filter_->setPlaceholderText(QStringLiteral("Filter decoders"));
  filter_->setClearButtonEnabled(true);
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("Decoder"), QStringLiteral("Description")});
  list_->setRootIsDecorated(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  auto* choose = new QWidget;
  auto* chooseLayout = new QVBoxLayout(choose);
  chooseLayout->setContentsMargins(0, 0, 0, 0);
  chooseLayout->addWidget(filter_);
  chooseLayout->addWidget(list_);

  title_->setWordWrap(true);
  progress_->setRange(0, 100);
  progress_->setVisible(false);
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* runRow = new QHBoxLayout;
  runRow->addWidget(run_);
  runRow->addWidget(progress_, 1);
  auto* setup = new QWidget;
  auto* setupLayout = new QVBoxLayout(setup);
  setupLayout->setContentsMargins(0, 0, 0, 0);
  setupLayout->addWidget(title_);
  // A decoder with many options scrolls them rather than squeezing the results.
  auto* scroll = new QScrollArea;
  scroll->setWidget(settings_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setup->setMinimumWidth(380);
  setupLayout->addWidget(scroll, 1);
  setupLayout->addLayout(runRow);
  setupLayout->addWidget(status_);

  shown_->setSourceModel(model_);
  shown_->setFilterKeyColumn(AnnotationTable::ClassColumn);
  table_->setModel(shown_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setToolTip(
      QStringLiteral("Double-click a row, or press Return, to centre its start in the diagram"));
  auto* resultsBar = new QHBoxLayout;
  resultsBar->addWidget(new QLabel(QStringLiteral("Class:")));
  resultsBar->addWidget(classFilter_, 1);
  resultsBar->addWidget(save_);
  auto* results = new QWidget;
  auto* resultsLayout = new QVBoxLayout(results);
  resultsLayout->setContentsMargins(0, 0, 0, 0);
  resultsLayout->addLayout(resultsBar);
  resultsLayout->addWidget(table_);

  auto* top = new QSplitter(Qt::Horizontal);
  top->addWidget(choose);
  top->addWidget(setup);
  top->setStretchFactor(0, 3);
  top->setStretchFactor(1, 2);
  top->setSizes({500, 400});
  auto* whole = new QSplitter(Qt::Vertical);
  whole->addWidget(top);
  whole->addWidget(results);
  whole->setStretchFactor(1, 1);
  whole->setSizes({360, 360});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(whole);
  resize(900, 720);

  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = list_->topLevelItem(i);
      item->setHidden(!item->text(0).contains(text, Qt::CaseInsensitive) &&
                      !item->text(1).contains(text, Qt::CaseInsensitive) &&
                      !item->data(0, kIdRole).toString().contains(text, Qt::CaseInsensitive));
    }
  });
  // Return in the filter takes the first decoder it shows.
  connect(filter_, &QLineEdit::returnPressed, this, [this] {
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
      if (!list_->topLevelItem(i)->isHidden()) {
        list_->setCurrentItem(list_->topLevelItem(i));
        run_->setFocus();
        return;
      }
  });
  connect(list_, &QTreeWidget::currentItemChanged, this, &DecodeWindow::ChooseDecoder);
  connect(run_, &QPushButton::clicked, this, &DecodeWindow::Run);
  connect(save_, &QPushButton::clicked, this, &DecodeWindow::SaveTable);
  connect(classFilter_, &QComboBox::currentIndexChanged, this, [this] {
    FilterClasses();
    ShowCount();
  });
  connect(table_, &QTableView::doubleClicked, this, &DecodeWindow::CentreOnRow);
  table_->installEventFilter(this);
  connect(job_, &DecodeJob::Progress, progress_, &QProgressBar::setValue);
  connect(job_, &DecodeJob::Finished, this, &DecodeWindow::Finished);
  connect(&view_, &FormView::CaptureChanged, this, &DecodeWindow::CaptureChanged);

  ShowDecoders();
}

DecodeWindow* DecodeWindow::Open(FormView& view) {
  auto* window = view.WindowParent().findChild<DecodeWindow*>(QStringLiteral("DecodeWindow"),
                                                              Qt::FindDirectChildrenOnly);
  if (window == nullptr) window = new DecodeWindow(view);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void DecodeWindow::ShowDecoders() {
  const std::string failure = StartEngine();
  if (!failure.empty()) {
    SetStatus(Text(failure));
    run_->setEnabled(false);
    return;
  }
  decoders_ = AllDecoders();
  for (const DecoderInfo& decoder : decoders_) {
    // Decoders of other decoders' output need a stack; this window runs decoders of samples.
    if (!decoder.ReadsSamples()) continue;
    auto* item = new QTreeWidgetItem(
        list_, {Text(decoder.Name), Text(decoder.LongName + ": " + decoder.Description)});
    item->setData(0, kIdRole, Text(decoder.Id));
    item->setToolTip(1, Text(decoder.Description));
  }
  list_->sortItems(0, Qt::AscendingOrder);
  run_->setEnabled(false);
  SetStatus(QStringLiteral("Choose a decoder."));
}

void DecodeWindow::ShowTitle(const DecoderInfo& decoder) {
  title_->setText(QStringLiteral("<b>%1</b> (%2)<br>%3")
                      .arg(Text(decoder.LongName).toHtmlEscaped(), Text(decoder.Id),
                           Text(decoder.Description).toHtmlEscaped()));
}

void DecodeWindow::ChooseDecoder() {
  const QTreeWidgetItem* item = list_->currentItem();
  const std::string id = item != nullptr ? item->data(0, kIdRole).toString().toStdString() : "";
  const auto decoder = std::ranges::find(decoders_, id, &DecoderInfo::Id);
  run_->setEnabled(decoder != decoders_.end());
  if (decoder == decoders_.end()) return;
  // What the user assigned so far is the best guess for channels of the same name.
  for (const auto& [channel, index] : settings_->Settings().Channels)
    rememberedChannels_[channel] = index;
  ShowTitle(*decoder);
  settings_->SetDecoder(*decoder, GuessChannels(*decoder, rememberedChannels_));
}

void DecodeWindow::Run() {
  if (!run_->isEnabled()) return;
  StartRun(settings_->Settings(), QStringLiteral("Decoding %1 samples..."));
}

void DecodeWindow::StartRun(StackedDecoder decoder, const QString& message) {
  const ShownCapture& capture = view_.Capture();
  if (capture.Samples->empty()) {
    SetStatus(QStringLiteral("There is no capture to decode."));
    return;
  }
  runFrequencyIndex_ = static_cast<std::int32_t>(capture.Settings.FrequencyIndex);
  runPeriodNs_ = SamplePeriodNs(capture.Settings.FrequencyIndex).value_or(1);
  lastRun_ = decoder;
  for (const auto& [channel, index] : decoder.Channels) rememberedChannels_[channel] = index;
  // What was shown belongs to the capture or the settings before: it goes at once.
  model_->SetAnnotations({}, runPeriodNs_, runFrequencyIndex_);
  outcome_ = {};
  ShowInForm(*lastRun_);
  progress_->setValue(0);
  progress_->setVisible(true);
  SetStatus(message.arg(capture.Samples->size()));
  const std::string id = decoder.Id;
  std::vector<std::pair<std::string, DecoderInfo>> describe;
  if (const auto info = std::ranges::find(decoders_, id, &DecoderInfo::Id); info != decoders_.end())
    describe.emplace_back(id, *info);
  job_->Start(DecodeRequest{{DecoderStack{std::move(decoder)}}, {{id, {}}}}, capture,
              std::move(describe), maxAnnotations_);
}

void DecodeWindow::ShowInForm(const StackedDecoder& decoder) {
  const auto info = std::ranges::find(decoders_, decoder.Id, &DecoderInfo::Id);
  if (info == decoders_.end()) return;
  {
    const QSignalBlocker quiet(list_);
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
      if (list_->topLevelItem(i)->data(0, kIdRole).toString().toStdString() == decoder.Id)
        list_->setCurrentItem(list_->topLevelItem(i));
  }
  ShowTitle(*info);
  run_->setEnabled(true);
  settings_->SetDecoder(*info, decoder.Channels, decoder.Options);
}

void DecodeWindow::Finished(const DecodeRunResult& result) {
  progress_->setVisible(false);
  const auto decoder = std::ranges::find(decoders_, lastRun_ ? lastRun_->Id : "", &DecoderInfo::Id);
  const RunOutcome& outcome = result.Outcome;
  if (outcome.Error) {
    model_->SetAnnotations({}, runPeriodNs_, runFrequencyIndex_);
    SetStatus(QStringLiteral("Not decoded: %1").arg(Text(outcome.Error->Message)));
    return;
  }
  outcome_ = outcome;
  model_->SetAnnotations(result.Annotations, runPeriodNs_, runFrequencyIndex_);
  if (decoder != decoders_.end()) ShowClasses(*decoder);
  ShowCount();
  table_->resizeColumnsToContents();
}

void DecodeWindow::ShowClasses(const DecoderInfo& decoder) {
  const QString kept = classFilter_->currentData().toString();
  {
    const QSignalBlocker quiet(classFilter_);
    classFilter_->clear();
    classFilter_->addItem(QStringLiteral("All classes"), QString());
    for (const AnnotationClass& cls : decoder.Classes)
      classFilter_->addItem(Text(cls.Id + " (" + cls.Description + ")"), Text(cls.Id));
    classFilter_->setCurrentIndex(std::max(0, classFilter_->findData(kept)));
  }
  FilterClasses();
}

void DecodeWindow::FilterClasses() {
  const QString cls = classFilter_->currentData().toString();
  shown_->setFilterRegularExpression(
      cls.isEmpty() ? QString() : QStringLiteral("^%1$").arg(QRegularExpression::escape(cls)));
}

void DecodeWindow::ShowCount() {
  const int all = model_->rowCount();
  const int shown = shown_->rowCount();
  QString text = shown == all ? QStringLiteral("%1 annotations.").arg(all)
                              : QStringLiteral("%1 of %2 annotations.").arg(shown).arg(all);
  // How the run ended, when it did not decode everything.
  if (outcome_.StoppedAfter)
    text += QStringLiteral(" Decoding stopped after %1 annotations.").arg(*outcome_.StoppedAfter);
  for (const DecoderFailure& failure : outcome_.Failures)
    text += QLatin1Char(' ') + Text(FailureText(failure)) + QLatin1Char('.');
  SetStatus(text);
}

void DecodeWindow::CaptureChanged() {
  // The results belong to the capture that was on screen; the decoder they came from runs on
  // the new one, and the form shows it again.
  job_->Cancel();
  progress_->setVisible(false);
  model_->SetAnnotations({}, runPeriodNs_, runFrequencyIndex_);
  if (!lastRun_) {
    SetStatus(QStringLiteral("A new capture is on screen."));
    return;
  }
  StartRun(*lastRun_, QStringLiteral("Decoding the new capture..."));
}

void DecodeWindow::CentreOnRow(const QModelIndex& index) {
  const QModelIndex source = shown_->mapToSource(index);
  if (!source.isValid()) return;
  const auto start = model_->Annotations().Start(static_cast<std::size_t>(source.row()));
  view_.CentreOn(static_cast<std::int32_t>(start) * view_.Zoom());
}

bool DecodeWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        table_->currentIndex().isValid()) {
      CentreOnRow(table_->currentIndex());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DecodeWindow::SaveTable() {
  UiServices& ui = view_.Ui();
  FileDialogRequest request{QStringLiteral("CSV files (*.csv)|*.csv")};
  const QString captureName = view_.Capture().FileName;
  if (!captureName.isEmpty())
    request.ProposedName = QFileInfo(captureName).completeBaseName() + QLatin1String(".csv");
  std::optional<QString> name = ui.SaveFileName(request);
  if (!name) return;
  if (!name->endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) *name += QLatin1String(".csv");
  if (QFileInfo::exists(*name) &&
      ui.MessageDlg(MessageKind::Confirmation, QStringLiteral("%1 exists. Replace it?").arg(*name),
                    mbOK | mbCancel) != mbOK)
    return;
  std::vector<Annotation> rows;
  for (int row = 0; row < shown_->rowCount(); ++row)
    rows.push_back(model_->Annotations().ToAnnotation(
        static_cast<std::size_t>(shown_->mapToSource(shown_->index(row, 0)).row())));
  const std::string text = AnnotationsText(rows, model_->PeriodNs(), AnnotationFormat::Csv);
  if (!WriteCaptureFile(name->toStdString(),
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
    ui.MessageDlg(MessageKind::Error, QStringLiteral("Cannot write %1.").arg(*name), mbOK);
  else
    SetStatus(QStringLiteral("%1 rows saved to %2.").arg(rows.size()).arg(*name));
}

void DecodeWindow::closeEvent(QCloseEvent* event) {
  job_->Cancel();
  progress_->setVisible(false);
  if (!lastRun_ || model_->rowCount() == 0) SetStatus(QString());
  QWidget::closeEvent(event);
}

void DecodeWindow::SetStatus(const QString& text) { status_->setText(text); }

}  // namespace kvx::decode
