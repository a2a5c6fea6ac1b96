/*
 * Shows a decode session's annotations in a table backed by AnnotationTable, with a class filter,
 * Save CSV and a SearchBar. ShowResults loads the session's results into the model and tells the
 * search which decoders are drawn. ShowClasses rebuilds the class list and calls FilterClasses,
 * which picks out the class's rows off the window's thread through LatestWork and applies them
 * only if the model still holds the same annotations. Row choices from the table, from search
 * steps and from the diagram all pass through the currentRowChanged handler. That handler
 * highlights the box and centres the diagram, unless ChooseRow has set choosingFromDiagram_.
 */
#include "decode_window/results_panel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "app/form_view.h"
#include "decode/annotation_format.h"
#include "decode_window/annotation_table.h"
#include "decode_window/decode_session.h"
#include "decode_window/diagram_annotations.h"
#include "decode_window/latest_work.h"
#include "decode_window/search_bar.h"
#include "files/file_io.h"
#include "platform/ui_services.h"

namespace kvx::decode {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ResultsPanel::ResultsPanel(DecodeSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      classFilter_(new QComboBox),
      save_(new QPushButton(QStringLiteral("&Save CSV..."))),
      search_(new SearchBar(
          [this] {
            // The sample at the diagram's centre: with ViewLeft 1000, ViewWidth 400 and Zoom 4,
            // middle is 1200 and the result is sample 300. A negative middle is clamped to 0, and
            // a zoom below 1 is taken as 1, so the division never divides by zero.
            const FormView& view = session_.View();
            const std::int32_t middle = view.ViewLeft() + view.ViewWidth() / 2;
            return static_cast<std::uint64_t>(std::max(0, middle) / std::max(1, view.Zoom()));
          },
          [this](std::size_t i) { GoTo(i); }, [this](const QString& text) { emit Say(text); })),
      table_(new QTableView),
      model_(new AnnotationTable(this)),
      filter_(new LatestWork(this)) {
  classFilter_->setObjectName(QStringLiteral("ClassFilter"));
  save_->setObjectName(QStringLiteral("SaveCsvButton"));
  table_->setObjectName(QStringLiteral("ResultsTable"));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(true);
  // Columns fit to their first hundred rows around those in view: fitting them to a thousand of
  // a million rows' times held the window up for tens of milliseconds.
  table_->horizontalHeader()->setResizeContentsPrecision(100);
  table_->setToolTip(
      QStringLiteral("Double-click a row, or press Return, to centre its start in the diagram"));
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(QStringLiteral("Class:")));
  bar->addWidget(classFilter_, 1);
  bar->addWidget(save_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(bar);
  layout->addWidget(search_);
  layout->addWidget(table_);

  connect(save_, &QPushButton::clicked, this, &ResultsPanel::SaveTable);
  // ShowClasses blocks this signal while it refills the list, so the filter runs once, through its
  // own call.
  connect(classFilter_, &QComboBox::currentIndexChanged, this, &ResultsPanel::FilterClasses);
  connect(table_, &QTableView::doubleClicked, this, &ResultsPanel::CentreOnRow);
  // The chosen row is centred in the diagram and its box marked; a click on a box chooses its
  // row without moving the diagram.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // AnnotationAt maps a table row to its index in the results, which differs from the
            // row once a class filter hides rows.
            session_.Diagram().Highlight(
                current.isValid() ? std::optional<std::size_t>(model_->AnnotationAt(current.row()))
                                  : std::nullopt);
            if (!choosingFromDiagram_) CentreOnRow(current);
          });
  // When a decoder's tick changes, the search's set of drawn decoder names is rebuilt.
  connect(&session_, &DecodeSession::ShownChanged, this, &ResultsPanel::SearchShown);
  connect(search_, &SearchBar::MatchesChanged, this,
          [this] { session_.Diagram().SetMatches(search_->Matches()); });
  // Lets eventFilter take Return, Enter and Space before the table does.
  table_->installEventFilter(this);
}

void ResultsPanel::ShowResults() {
  model_->SetAnnotations(session_.Results(), session_.RunPeriodNs(), session_.RunFrequencyIndex());
  // With fewer than two decoders run, every row would name the same decoder, so the Decoder column
  // is hidden.
  table_->setColumnHidden(AnnotationTable::DecoderColumn, session_.RanDecoders().size() < 2);
  SearchShown();
}

void ResultsPanel::ShowClasses() {
  // The class id stored as the item's data. "All classes" holds an empty id.
  const QString kept = classFilter_->currentData().toString();
  {
    const QSignalBlocker quiet(classFilter_);
    classFilter_->clear();
    classFilter_->addItem(QStringLiteral("All classes"), QString());
    for (const DecoderStack& stack : RequestOf(session_.RanDecoders()).Stacks)
      for (const StackedDecoder& decoder : stack)
        if (const DecoderInfo* info = session_.Info(decoder.Id))
          for (const AnnotationClass& cls : info->Classes)
            if (classFilter_->findData(Text(cls.Id)) < 0)
              classFilter_->addItem(Text(cls.Id + " (" + cls.Description + ")"), Text(cls.Id));
    // findData gives -1 when the kept class is no longer there, and max turns that into row 0,
    // "All classes".
    classFilter_->setCurrentIndex(std::max(0, classFilter_->findData(kept)));
  }
  FilterClasses();
}

void ResultsPanel::FilterClasses() {
  // Picking out the rows of a class of a million is no work for the window's thread.
  const std::shared_ptr<const AnnotationStore> annotations = model_->SharedAnnotations();
  const std::string cls = classFilter_->currentData().toString().toStdString();
  filter_->Run<AnnotationTable::Shown>(
      cls.empty() ? 0 : annotations->Size(),
      [annotations, cls] { return AnnotationTable::OfClass(*annotations, cls); },
      [this, annotations](AnnotationTable::Shown shown) {
        // A result computed for annotations the model no longer holds would index the wrong rows,
        // so it is dropped.
        if (annotations != model_->SharedAnnotations()) return;
        model_->SetShown(std::move(shown));
        emit ClassChosen();
      });
}

void ResultsPanel::FitColumns() {
  // The Text column, the last, takes the width the others leave.
  for (const int column : {AnnotationTable::StartColumn, AnnotationTable::EndColumn,
                           AnnotationTable::DecoderColumn, AnnotationTable::ClassColumn})
    table_->resizeColumnToContents(column);
}

// With 66 annotations and a filter leaving 6, this gives "6 of 66 annotations.".
QString ResultsPanel::CountText() const {
  const auto all = static_cast<int>(model_->Annotations().Size());
  const int shown = model_->ShownRows();
  return shown == all ? QStringLiteral("%1 annotations.").arg(all)
                      : QStringLiteral("%1 of %2 annotations.").arg(shown).arg(all);
}

void ResultsPanel::CentreOnRow(const QModelIndex& index) {
  if (!index.isValid()) return;
  // The annotation's start is a sample number; multiplied by Zoom it becomes the diagram position
  // that CentreOn takes.
  const auto start = model_->Annotations().Start(model_->AnnotationAt(index.row()));
  session_.View().CentreOn(static_cast<std::int32_t>(start) * session_.View().Zoom());
}

void ResultsPanel::GoTo(std::size_t annotation) {
  const FormView& view = session_.View();
  // The diagram is centred here, so ChooseRow's flag keeps the row handler from centring it a
  // second time.
  view.CentreOn(static_cast<std::int32_t>(model_->Annotations().Start(annotation)) * view.Zoom());
  ChooseRow(annotation);
}

void ResultsPanel::SearchShown() {
  // Names of the decoders whose entries are ticked. The loop stops at the shorter of the two
  // lists.
  std::set<std::string> shown;
  const auto& ran = session_.RanDecoders();
  const auto& names = session_.RanNames();
  for (std::size_t e = 0; e < ran.size() && e < names.size(); ++e)
    if (ran[e].Shown) shown.insert(names[e].begin(), names[e].end());
  search_->SetResults(model_->SharedAnnotations(), std::move(shown));
}

void ResultsPanel::StepSearch(bool forward) { search_->Step(forward); }

void ResultsPanel::ChooseRow(std::size_t annotation) {
  // Filtered out of the table: the filter gives way.
  if (!model_->RowOf(annotation)) classFilter_->setCurrentIndex(0);
  // Asked again after the filter has given way. If the annotation still has no row, the invalid
  // index clears the selection.
  const std::optional<int> shown = model_->RowOf(annotation);
  const QModelIndex row = shown ? model_->index(*shown, 0) : QModelIndex();
  // Set around the change, so the currentRowChanged handler highlights the box without moving the
  // diagram.
  choosingFromDiagram_ = true;
  table_->setCurrentIndex(row);
  table_->scrollTo(row);
  choosingFromDiagram_ = false;
}

bool ResultsPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The keys are consumed, so the table does not also act on them. Without a current row they
    // pass through.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        table_->currentIndex().isValid()) {
      CentreOnRow(table_->currentIndex());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ResultsPanel::SaveTable() {
  const FormView& view = session_.View();
  UiServices& ui = view.Ui();
  FileDialogRequest request;
  request.Filter = QStringLiteral("CSV files (*.csv)|*.csv");
  const QString captureName = view.Capture().FileName;
  if (!captureName.isEmpty())
    request.ProposedName = QFileInfo(captureName).completeBaseName() + QLatin1String(".csv");
  std::optional<QString> name = ui.SaveFileName(request);
  if (!name) return;
  // The suffix check ignores case, so "a.CSV" is kept as it is.
  if (!name->endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) *name += QLatin1String(".csv");
  if (QFileInfo::exists(*name) &&
      ui.MessageDlg(MessageKind::Confirmation, QStringLiteral("%1 exists. Replace it?").arg(*name),
                    mbOK | mbCancel) != mbOK)
    return;
  std::vector<Annotation> rows;
  // Only the rows the filter leaves are saved, in table order.
  for (int row = 0; row < model_->ShownRows(); ++row)
    rows.push_back(model_->Annotations().ToAnnotation(model_->AnnotationAt(row)));
  const std::string text = AnnotationsText(rows, model_->PeriodNs(), AnnotationFormat::Csv);
  if (!WriteCaptureFile(name->toStdString(),
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
    ui.MessageDlg(MessageKind::Error, QStringLiteral("Cannot write %1.").arg(*name), mbOK);
  else
    emit Say(QStringLiteral("%1 rows saved to %2.").arg(rows.size()).arg(*name));
}

}  // namespace kvx::decode
