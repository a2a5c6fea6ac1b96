/*
 * Lets a person pick sample decoders, keep a list of decoder entries (each a bottom decoder with
 * an optional stacked decoder), run the whole list on the capture on screen and browse the
 * annotations. StartRun turns the list into one DecodeJob per stack, and each job runs on its own;
 * their Progress and Finished signals come back through EntryProgress and EntryFinished.
 * ShowFinished then merges the annotations of every finished run into one AnnotationStore, under
 * the names the whole list gives its decoders. decoderList_ is the editable list and current_ the
 * entry shown in the form. ran_, ranNames_ and runs_ describe the list as last run and are read as
 * the same entry at the same index. The table (through a class filter proxy), the search bar and
 * the diagram overlay all read that one store, and nothing runs until the decoder catalogue is
 * known.
 */
#include "decode/decode_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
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
#include "decode/diagram_annotations.h"
#include "decode/drawn_rows.h"
#include "decode/remembered_decoders.h"
#include "decode/search_bar.h"
#include "files/file_io.h"
#include "platform/accessibility.h"
#include "platform/ui_services.h"
#include "settings/capture_settings.h"

namespace kvx::decode {

namespace {

// List items show a decoder's name in column 0 and keep its id under this role; lookups, the
// filter and ShowInForm match on the id.
constexpr int kIdRole = Qt::UserRole;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one member initializer.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

// Builds the widgets and lays them out: a chooser (filter, catalogue list, entry list) and the
// settings form side by side at the top, and the results table below. It then connects the signals
// and loads the remembered list. Run and Add stay disabled until a decoder from the catalogue is
// chosen.
DecodeWindow::DecodeWindow(FormView& view)
    : QWidget(&view.WindowParent(), Qt::Window),
      view_(view),
      filter_(Named(new QLineEdit, "DecoderFilter")),
      list_(Named(new QTreeWidget, "DecoderList")),
      title_(Named(new QLabel, "DecoderTitle")),
      settings_(Named(new DecoderSettings, "DecoderSettings")),
      upperSettings_(Named(new DecoderSettings(DecoderSettings::Parts::OptionsOnly,
                                               QStringLiteral("Options of the stacked decoder")),
                           "StackedDecoderSettings")),
      run_(Named(new QPushButton(QStringLiteral("&Run")), "RunButton")),
      add_(Named(new QPushButton(QStringLiteral("&Add")), "AddButton")),
      remove_(Named(new QPushButton(QStringLiteral("Re&move")), "RemoveButton")),
      upper_(Named(new QComboBox, "StackedDecoder")),
      entries_(Named(new QTreeWidget, "DecoderEntries")),
      progress_(Named(new QProgressBar, "DecodeProgress")),
      status_(Named(new QLabel, "DecodeStatus")),
      classFilter_(Named(new QComboBox, "ClassFilter")),
      table_(Named(new QTableView, "ResultsTable")),
      save_(Named(new QPushButton(QStringLiteral("&Save CSV...")), "SaveCsvButton")),
      model_(new AnnotationTable(this)),
      shown_(new QSortFilterProxyModel(this)),
      cancel_(Named(new QPushButton(QStringLiteral("&Cancel")), "CancelDecoderButton")),
      diagram_(new DiagramAnnotations(view, *this)),
      search_(new SearchBar(
          [this] {
            // The search starts from the sample under the middle of the visible diagram: pixel
            // position divided by zoom. For example, ViewLeft 1000, width 400 and zoom 4 give
            // middle 1200, so sample 300. The max calls keep a negative position at 0 and avoid
            // dividing by a zoom of 0.
            const std::int32_t middle = view_.ViewLeft() + view_.ViewWidth() / 2;
            return static_cast<std::uint64_t>(std::max(0, middle) / std::max(1, view_.Zoom()));
          },
          [this](std::size_t i) { GoTo(i); }, [this](const QString& text) { SetStatus(text); })) {
  // Open finds the existing window by this name among the main window's direct children, so there
  // is one such window per main window.
  setObjectName(QStringLiteral("DecodeWindow"));
  view_.AttachWindow(*this, QStringLiteral("Decode"));
  InstallAccessibleInterfaces();

  filter_->setPlaceholderText(QStringLiteral("Filter decoders"));
  filter_->setClearButtonEnabled(true);
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("Decoder"), QStringLiteral("Description")});
  list_->setRootIsDecorated(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  entries_->setColumnCount(2);
  entries_->setHeaderLabels(
      {QStringLiteral("Decoders run (ticked: drawn on the diagram)"), QStringLiteral("Result")});
  entries_->setRootIsDecorated(false);
  entries_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  entries_->setToolTip(QStringLiteral(
      "Every decoder of this list runs on each new capture. Choose one to edit it, tick it to "
      "draw its annotations on the diagram."));
  auto* entriesRow = new QHBoxLayout;
  entriesRow->addWidget(entries_, 1);
  auto* entryButtons = new QVBoxLayout;
  entryButtons->addWidget(remove_);
  entryButtons->addWidget(cancel_);
  entryButtons->addStretch();
  cancel_->setToolTip(
      QStringLiteral("Stop decoding the chosen decoder; the others go on and are shown"));
  // Stays disabled until ShowCancel sees that the chosen entry is still decoding.
  cancel_->setEnabled(false);
  entriesRow->addLayout(entryButtons);
  auto* choose = new QWidget;
  auto* chooseLayout = new QVBoxLayout(choose);
  chooseLayout->setContentsMargins(0, 0, 0, 0);
  chooseLayout->addWidget(filter_);
  chooseLayout->addWidget(list_, 2);
  chooseLayout->addLayout(entriesRow, 1);

  title_->setWordWrap(true);
  // Shows the mean percentage of all runs of the list, as EntryProgress computes it.
  progress_->setRange(0, 100);
  progress_->setVisible(false);
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  run_->setToolTip(QStringLiteral("Apply these settings to the chosen decoder and run the list"));
  add_->setToolTip(QStringLiteral("Add this decoder to the list and run the list"));
  auto* runRow = new QHBoxLayout;
  runRow->addWidget(run_);
  runRow->addWidget(add_);
  runRow->addWidget(progress_, 1);
  auto* stackRow = new QHBoxLayout;
  stackRow->addWidget(new QLabel(QStringLiteral("Stacked decoder:")));
  stackRow->addWidget(upper_, 1);
  auto* setup = new QWidget;
  auto* setupLayout = new QVBoxLayout(setup);
  setupLayout->setContentsMargins(0, 0, 0, 0);
  setupLayout->addWidget(title_);
  setupLayout->addLayout(stackRow);
  // A decoder with many options scrolls them rather than squeezing the results.
  auto* allSettings = new QWidget;
  auto* allSettingsLayout = new QVBoxLayout(allSettings);
  allSettingsLayout->setContentsMargins(0, 0, 0, 0);
  allSettingsLayout->addWidget(settings_);
  allSettingsLayout->addWidget(upperSettings_);
  allSettingsLayout->addStretch();
  // Hidden while no stacked decoder is chosen; ShowUpperOptions shows it for a known one.
  upperSettings_->setVisible(false);
  auto* scroll = new QScrollArea;
  scroll->setWidget(allSettings);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setup->setMinimumWidth(380);
  setupLayout->addWidget(scroll, 1);
  setupLayout->addLayout(runRow);
  setupLayout->addWidget(status_);

  // The table shows the proxy, so its row numbers must go through mapToSource before they index
  // the model's store.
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
  resultsLayout->addWidget(search_);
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

  // An item stays visible if the text occurs in its name, its description column or its id,
  // ignoring case. An empty text is found in every string, so clearing the filter shows every item
  // again.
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
  // ShowInForm sets the current item with list_'s signals blocked, so showing an entry does not
  // come back here and replace its channels with guesses.
  connect(list_, &QTreeWidget::currentItemChanged, this, &DecodeWindow::ChooseDecoder);
  // A newly chosen stacked decoder shows its own defaults; the options of the one before are
  // dropped.
  connect(upper_, &QComboBox::currentIndexChanged, this, [this] { ShowUpperOptions({}); });
  connect(run_, &QPushButton::clicked, this, &DecodeWindow::Run);
  connect(add_, &QPushButton::clicked, this, &DecodeWindow::Add);
  connect(remove_, &QPushButton::clicked, this, &DecodeWindow::Remove);
  connect(cancel_, &QPushButton::clicked, this,
          [this] { CancelDecoder(entries_->indexOfTopLevelItem(entries_->currentItem())); });
  // Choosing the entry already in the form does not reload it, so edits made in the form and not
  // yet run stay. The Cancel button is refreshed either way.
  connect(entries_, &QTreeWidget::currentItemChanged, this, [this] {
    const int index = entries_->indexOfTopLevelItem(entries_->currentItem());
    ShowCancel();
    if (index < 0 || index == current_) return;
    current_ = index;
    ShowInForm(decoderList_.at(static_cast<std::size_t>(index)));
  });
  // itemChanged also fires when ShowResults writes column 1, which the column check ignores.
  // ShowEntries fills the list with signals blocked, so setting initial check states does not come
  // here.
  connect(entries_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    const int index = entries_->indexOfTopLevelItem(item);
    if (column != 0 || index < 0) return;
    const bool shown = item->checkState(0) == Qt::Checked;
    ChangeDrawing(static_cast<std::size_t>(index), [shown](DecoderEntry& e) { e.Shown = shown; });
  });
  // The rows a decoder draws, chosen from its context menu.
  entries_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(entries_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    ChooseRows(entries_->indexOfTopLevelItem(entries_->itemAt(at)),
               entries_->viewport()->mapToGlobal(at));
  });
  connect(save_, &QPushButton::clicked, this, &DecodeWindow::SaveTable);
  // A different class refilters the table and updates the count in the status.
  connect(classFilter_, &QComboBox::currentIndexChanged, this, [this] {
    FilterClasses();
    ShowCount();
  });
  connect(table_, &QTableView::doubleClicked, this, &DecodeWindow::CentreOnRow);
  // The chosen row is centred in the diagram and its box marked; a click on a box chooses its
  // row without moving the diagram.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            const QModelIndex source = shown_->mapToSource(current);
            diagram_->Highlight(source.isValid() ? std::optional<std::size_t>(
                                                       static_cast<std::size_t>(source.row()))
                                                 : std::nullopt);
            if (!choosingFromDiagram_) CentreOnRow(current);
          });
  // Mouse presses on the diagram pass through eventFilter, where a left click on an annotation box
  // chooses its table row.
  diagramWidget_ = &view_.Diagram();
  diagramWidget_->installEventFilter(this);
  // F3 and Shift+F3 step through the matches from the main window too; keys only, no menu item.
  for (QWidget* where : {static_cast<QWidget*>(this), &view_.WindowParent()}) {
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), where);
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), where);
    next->setObjectName(QStringLiteral("FindNextShortcut"));
    previous->setObjectName(QStringLiteral("FindPreviousShortcut"));
    connect(next, &QShortcut::activated, this, [this] { search_->Step(true); });
    connect(previous, &QShortcut::activated, this, [this] { search_->Step(false); });
  }
  // ChangeDrawing emits ShownChanged, so the search bar always searches the decoders that are
  // drawn.
  connect(this, &DecodeWindow::ShownChanged, this, &DecodeWindow::SearchShown);
  connect(search_, &SearchBar::MatchesChanged, this,
          [this] { diagram_->SetMatches(search_->Matches()); });
  // Return, Enter and Space in the table are taken in eventFilter to centre the chosen row.
  table_->installEventFilter(this);
  connect(&view_, &FormView::CaptureChanged, this, &DecodeWindow::CaptureChanged);

  // The remembered list is loaded before the catalogue arrives. StartRun returns early until
  // decodersKnown_ is set, and ShowDecoders then starts the run.
  decoderList_ = RememberedDecoders();
  ShowEntries();
  run_->setEnabled(false);
  add_->setEnabled(false);
  SetStatus(QStringLiteral("Reading the decoders..."));
  WhenDecodersKnown(this, [this](const DecoderCatalogue& catalogue) { ShowDecoders(catalogue); });
}

// Reuses the window already open for this main window or creates one, then brings it to the front.
DecodeWindow* DecodeWindow::Open(FormView& view) {
  auto* window = view.WindowParent().findChild<DecodeWindow*>(QStringLiteral("DecodeWindow"),
                                                              Qt::FindDirectChildrenOnly);
  if (window == nullptr) window = new DecodeWindow(view);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

// When the catalogue reports a failure, only the reason is shown and decodersKnown_ stays false,
// so the window never runs. Otherwise only decoders that read samples are listed, sorted by name.
void DecodeWindow::ShowDecoders(const DecoderCatalogue& catalogue) {
  if (!catalogue.Failure.empty()) {
    SetStatus(Text(catalogue.Failure));
    return;
  }
  decodersKnown_ = true;
  decoders_ = catalogue.Decoders;
  for (const DecoderInfo& decoder : decoders_) {
    // Decoders of other decoders' output need a stack; this window runs decoders of samples.
    if (!decoder.ReadsSamples()) continue;
    auto* item = new QTreeWidgetItem(
        list_, {Text(decoder.Name), Text(decoder.LongName + ": " + decoder.Description)});
    item->setData(0, kIdRole, Text(decoder.Id));
    item->setToolTip(1, Text(decoder.Description));
  }
  list_->sortItems(0, Qt::AscendingOrder);
  SetStatus(QStringLiteral("Choose a decoder."));
  // The remembered list decodes what is on screen, and the form shows its first decoder.
  ShowEntries();
  if (!decoderList_.empty()) {
    // current_ may still be -1 here; max makes the first entry the one shown.
    current_ = std::max(current_, 0);
    ShowInForm(decoderList_.at(static_cast<std::size_t>(current_)));
    // Without samples the list only waits; CaptureChanged starts it when a capture arrives.
    if (!view_.Capture().Samples->empty()) StartRun(QStringLiteral("Decoding %1 samples..."));
  }
}

void DecodeWindow::ShowTitle(const DecoderInfo& decoder) {
  // The label renders rich text, so the name and description are HTML-escaped before they are
  // inserted.
  title_->setText(QStringLiteral("<b>%1</b> (%2)<br>%3")
                      .arg(Text(decoder.LongName).toHtmlEscaped(), Text(decoder.Id),
                           Text(decoder.Description).toHtmlEscaped()));
}

// Before the form switches decoder, the channels assigned in it so far are remembered by channel
// name, and GuessChannels reuses them for the new decoder. When no item or an unknown id is
// current, Run and Add are disabled and the form is left as it was. The stacked decoder choice is
// reset.
void DecodeWindow::ChooseDecoder() {
  const QTreeWidgetItem* item = list_->currentItem();
  const std::string id = item != nullptr ? item->data(0, kIdRole).toString().toStdString() : "";
  const auto decoder = std::ranges::find(decoders_, id, &DecoderInfo::Id);
  run_->setEnabled(decoder != decoders_.end());
  add_->setEnabled(decoder != decoders_.end());
  if (decoder == decoders_.end()) return;
  // What the user assigned so far is the best guess for channels of the same name.
  for (const auto& [channel, index] : settings_->Settings().Channels)
    rememberedChannels_[channel] = index;
  ShowTitle(*decoder);
  settings_->SetDecoder(*decoder, GuessChannels(*decoder, rememberedChannels_));
  ShowUpperDecoders(*decoder, nullptr);
}

// Upper is set only when a stacked decoder is picked, because the "(none)" item carries empty
// data. Shown and the drawn rows keep DecoderEntry's defaults; Run carries them over from the
// entry it replaces.
DecoderEntry DecodeWindow::FormEntry() const {
  DecoderEntry entry;
  entry.Decoder = settings_->Settings();
  const QString upper = upper_->currentData().toString();
  if (!upper.isEmpty()) {
    entry.Upper = upperSettings_->Settings();
    entry.Upper->Id = upper.toStdString();
  }
  return entry;
}

// Replaces the chosen entry with what the form holds, or appends one when none is chosen, then
// reruns the whole list. The tick for drawing is always kept. Drawn rows are kept only when the
// decoder id is unchanged, because row ids belong to a decoder.
void DecodeWindow::Run() {
  if (!run_->isEnabled()) return;
  DecoderEntry entry = FormEntry();
  if (current_ >= 0 && current_ < static_cast<int>(decoderList_.size())) {
    // What it draws stays as chosen while its decoders stay the same.
    const DecoderEntry& before = decoderList_[static_cast<std::size_t>(current_)];
    entry.Shown = before.Shown;
    if (before.Decoder.Id == entry.Decoder.Id) entry.Rows = before.Rows;
    if (before.Upper && entry.Upper && before.Upper->Id == entry.Upper->Id)
      entry.UpperRows = before.UpperRows;
    decoderList_[static_cast<std::size_t>(current_)] = std::move(entry);
  } else {
    decoderList_.push_back(std::move(entry));
    current_ = static_cast<int>(decoderList_.size()) - 1;
  }
  StartRun(QStringLiteral("Decoding %1 samples..."));
}

// Always appends a new entry, even when one is chosen. Run and Add are enabled together, so run_
// guards both.
void DecodeWindow::Add() {
  if (!run_->isEnabled()) return;
  decoderList_.push_back(FormEntry());
  current_ = static_cast<int>(decoderList_.size()) - 1;
  StartRun(QStringLiteral("Decoding %1 samples..."));
}

// After the erase, current_ clamps to the last entry. For example, removing entry 2 of 3 gives
// min(2, 1) = 1. On an empty list current_ becomes -1, and StartRun then asks the user to choose a
// decoder.
void DecodeWindow::Remove() {
  if (current_ < 0 || current_ >= static_cast<int>(decoderList_.size())) return;
  decoderList_.erase(decoderList_.begin() + current_);
  current_ = std::min(current_, static_cast<int>(decoderList_.size()) - 1);
  if (current_ >= 0) ShowInForm(decoderList_[static_cast<std::size_t>(current_)]);
  StartRun(QStringLiteral("Decoding %1 samples..."));
}

// Applies a drawing change to the entry and, when ran_ still holds an equal copy, to that copy
// too, so the diagram redraws without a rerun. The equality check must come before the change,
// because afterwards the two would differ. The list is saved after each change.
void DecodeWindow::ChangeDrawing(std::size_t index,
                                 const std::function<void(DecoderEntry&)>& change) {
  if (index >= decoderList_.size()) return;
  DecoderEntry& entry = decoderList_[index];
  // The run of the list as it is draws the same decoder differently at once.
  if (index < ran_.size() && ran_[index] == entry) change(ran_[index]);
  change(entry);
  RememberDecoders(decoderList_);
  emit ShownChanged();
}

// The context menu offers Cancel while the entry decodes, then one checkable action per annotation
// row of its bottom and stacked decoders. Ticks come from ChosenRows. A toggle recomputes the rows
// from the entry as it is at that moment, removes the row id and adds it back only when ticked.
void DecodeWindow::ChooseRows(int index, const QPoint& globalAt) {
  if (index < 0 || static_cast<std::size_t>(index) >= decoderList_.size()) return;
  const DecoderEntry& entry = decoderList_[static_cast<std::size_t>(index)];
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("DrawnRowsMenu"));
  if (Decoding(index)) {
    QAction* cancel = menu.addAction(QStringLiteral("Cancel decoding"));
    cancel->setObjectName(QStringLiteral("CancelDecodingAction"));
    connect(cancel, &QAction::triggered, this, [this, index] { CancelDecoder(index); });
  }
  menu.addSection(QStringLiteral("Rows drawn on the diagram"));
  for (const bool upper : {false, true}) {
    const StackedDecoder* decoder =
        upper ? (entry.Upper ? &*entry.Upper : nullptr) : &entry.Decoder;
    const DecoderInfo* info = decoder != nullptr ? Info(decoder->Id) : nullptr;
    if (info == nullptr) continue;
    const std::vector<std::string> drawn = ChosenRows(entry, upper, *info);
    for (const AnnotationRow& row : info->Rows) {
      QAction* action =
          menu.addAction(Text(info->Id + ": " + row.Id + " (" + row.Description + ")"));
      action->setCheckable(true);
      action->setChecked(std::ranges::find(drawn, row.Id) != drawn.end());
      connect(action, &QAction::toggled, this, [this, index, upper, id = row.Id, info](bool on) {
        ChangeDrawing(static_cast<std::size_t>(index), [&](DecoderEntry& e) {
          std::vector<std::string> rows = ChosenRows(e, upper, *info);
          std::erase(rows, id);
          if (on) rows.push_back(id);
          (upper ? e.UpperRows : e.Rows) = rows;
        });
      });
    }
  }
  menu.exec(globalAt);
}

// Rebuilds the entry list with signals blocked, so neither the check states nor the current item
// trigger ChangeDrawing or reload the form. Remove is enabled only once decoders are known and the
// list is not empty.
void DecodeWindow::ShowEntries() {
  const QSignalBlocker quiet(entries_);
  entries_->clear();
  for (const DecoderEntry& entry : decoderList_) {
    auto* item = new QTreeWidgetItem(entries_, {Text(StackText(entry)), QString()});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, entry.Shown ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(0, Text(StackText(entry)));
  }
  if (current_ >= 0 && current_ < entries_->topLevelItemCount())
    entries_->setCurrentItem(entries_->topLevelItem(current_));
  remove_->setEnabled(decodersKnown_ && !decoderList_.empty());
}

// Cancels any runs, saves the list, snapshots it in ran_ and clears the results before anything
// can return early, so stale results never outlive a change of the list. It then starts one job
// per stack.
void DecodeWindow::StartRun(const QString& message) {
  // Until the decoders are known, the list waits; it runs as soon as they are.
  if (!decodersKnown_) return;
  CancelRuns();
  RememberDecoders(decoderList_);
  ShowEntries();
  ran_ = decoderList_;
  ranNames_.clear();
  // Cleared with the previous run's period; the new period is known only after the capture is
  // checked.
  model_->SetAnnotations({}, runPeriodNs_, runFrequencyIndex_);
  outcome_ = {};
  emit ResultsChanged();
  SearchShown();
  const ShownCapture& capture = view_.Capture();
  if (decoderList_.empty()) {
    progress_->setVisible(false);
    SetStatus(QStringLiteral("Choose a decoder."));
    return;
  }
  if (capture.Samples->empty()) {
    SetStatus(QStringLiteral("There is no capture to decode."));
    return;
  }
  runFrequencyIndex_ = static_cast<std::int32_t>(capture.Settings.FrequencyIndex);
  // The period is looked up from the capture's frequency index; an unknown index gives 1 ns.
  runPeriodNs_ = SamplePeriodNs(capture.Settings.FrequencyIndex).value_or(1);
  // The run entry's channels become the remembered guesses, and the form shows that entry again.
  if (current_ >= 0) {
    for (const auto& [channel, index] :
         decoderList_[static_cast<std::size_t>(current_)].Decoder.Channels)
      rememberedChannels_[channel] = index;
    ShowInForm(decoderList_[static_cast<std::size_t>(current_)]);
  }
  progress_->setValue(0);
  progress_->setVisible(true);
  // Callers may pass a message with %1, which is filled in with the sample count.
  SetStatus(message.contains(QLatin1String("%1")) ? message.arg(capture.Samples->size()) : message);
  const DecodeRequest request = RequestOf(decoderList_);
  // ranNames_ holds the names for the whole list, and run.Names the names each stack gets when run
  // alone. EntryFinished and ShowFinished rename the second to the first by position within the
  // stack.
  ranNames_ = InstanceNames(request);
  for (const DecoderStack& stack : request.Stacks) {
    DecodeRequest own{{stack}, request.Keep};
    EntryRun run;
    run.Names = InstanceNames(own).front();
    std::vector<std::pair<std::string, DecoderInfo>> describe;
    for (std::size_t k = 0; k < stack.size(); ++k)
      if (const DecoderInfo* info = Info(stack[k].Id)) describe.emplace_back(run.Names[k], *info);
    // One job per stack, parented to the window. Each connection captures its job, so results can
    // be matched to runs_ by job pointer.
    run.Job = new DecodeJob(this);
    connect(run.Job, &DecodeJob::Progress, this,
            [this, job = run.Job](int percent) { EntryProgress(job, percent); });
    connect(run.Job, &DecodeJob::Finished, this,
            [this, job = run.Job](const DecodeRunResult& result) { EntryFinished(job, result); });
    // Each job gets its own copy of the request and the same annotation bound.
    run.Job->Start(std::move(own), capture, std::move(describe), maxAnnotations_);
    runs_.push_back(std::move(run));
  }
  ShowResults();
  ShowCancel();
}

// A cancelled job is also queued for deletion. Any Finished it still sends is dropped by
// EntryFinished, because its job is no longer in runs_.
void DecodeWindow::CancelRuns() {
  // Each job drops what its run would still report; the run ends on its own thread.
  for (EntryRun& run : runs_) {
    run.Job->Cancel();
    run.Job->deleteLater();
  }
  runs_.clear();
  ShowCancel();
}

// Only a decoding entry can be cancelled. Marking it Cancelled makes EntryFinished ignore its late
// result, and ShowFinished rebuilds the results without it. The job itself is deleted by the next
// CancelRuns.
void DecodeWindow::CancelDecoder(int index) {
  if (!Decoding(index)) return;
  EntryRun& run = runs_[static_cast<std::size_t>(index)];
  run.Job->Cancel();
  run.Now = EntryRun::State::Cancelled;
  ShowFinished();
}

bool DecodeWindow::Decoding(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < runs_.size() &&
         runs_[static_cast<std::size_t>(index)].Now == EntryRun::State::Decoding;
}

void DecodeWindow::ShowCancel() {
  cancel_->setEnabled(Decoding(entries_->indexOfTopLevelItem(entries_->currentItem())));
}

// The overall bar is the mean percentage over all runs, where a run that is not decoding counts as
// 100. For example, runs at 50, finished and cancelled give (50 + 100 + 100) / 3 = 83.
void DecodeWindow::EntryProgress(const DecodeJob* job, int percent) {
  int sum = 0;
  for (EntryRun& run : runs_) {
    if (run.Job == job) run.Percent = percent;
    sum += run.Now == EntryRun::State::Decoding ? run.Percent : 100;
  }
  if (!runs_.empty()) progress_->setValue(sum / static_cast<int>(runs_.size()));
}

// A result counts only if its job is still in runs_ and still decoding. The run's failure names
// are rewritten by position from the single-stack names to the list's names.
void DecodeWindow::EntryFinished(const DecodeJob* job, const DecodeRunResult& result) {
  const auto run = std::ranges::find(runs_, job, &EntryRun::Job);
  if (run == runs_.end() || run->Now != EntryRun::State::Decoding) return;
  const auto e = static_cast<std::size_t>(run - runs_.begin());
  run->Now = EntryRun::State::Finished;
  run->Annotations = result.Annotations;
  run->Outcome = result.Outcome;
  for (DecoderFailure& failure : run->Outcome.Failures)
    if (const auto k = std::ranges::find(run->Names, failure.Decoder); k != run->Names.end())
      failure.Decoder = ranNames_.at(e).at(static_cast<std::size_t>(k - run->Names.begin()));
  ShowFinished();
}

// Returns a pointer into decoders_, or nullptr for an id the catalogue does not have.
const DecoderInfo* DecodeWindow::Info(const std::string& id) const {
  const auto info = std::ranges::find(decoders_, id, &DecoderInfo::Id);
  return info == decoders_.end() ? nullptr : &*info;
}

// A remembered decoder missing from the catalogue leaves the form unchanged. The list item is
// selected with signals blocked, so the entry's own channels and options fill the form rather than
// guesses.
void DecodeWindow::ShowInForm(const DecoderEntry& entry) {
  const StackedDecoder& decoder = entry.Decoder;
  const DecoderInfo* info = Info(decoder.Id);
  if (info == nullptr) return;
  {
    const QSignalBlocker quiet(list_);
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
      if (list_->topLevelItem(i)->data(0, kIdRole).toString().toStdString() == decoder.Id)
        list_->setCurrentItem(list_->topLevelItem(i));
  }
  ShowTitle(*info);
  run_->setEnabled(true);
  add_->setEnabled(true);
  settings_->SetDecoder(*info, decoder.Channels, decoder.Options);
  ShowUpperDecoders(*info, entry.Upper ? &*entry.Upper : nullptr);
}

// Rebuilds the stacked decoder choices with "(none)" first, then selects the chosen id. When the
// id is not offered, findData gives -1 and max turns it into "(none)". Signals are blocked, so the
// options are shown explicitly afterwards.
void DecodeWindow::ShowUpperDecoders(const DecoderInfo& bottom, const StackedDecoder* chosen) {
  {
    const QSignalBlocker quiet(upper_);
    upper_->clear();
    upper_->addItem(QStringLiteral("(none)"), QString());
    for (const std::string& id : UpperDecoders(bottom, decoders_))
      upper_->addItem(Text(id), Text(id));
    upper_->setCurrentIndex(
        std::max(0, upper_->findData(Text(chosen != nullptr ? chosen->Id : std::string()))));
  }
  ShowUpperOptions(chosen != nullptr ? chosen->Options : std::map<std::string, OptionValue>());
}

// A stacked decoder gets only options, never channels; "(none)" or an unknown id hides the
// section.
void DecodeWindow::ShowUpperOptions(const std::map<std::string, OptionValue>& options) {
  const DecoderInfo* info = Info(upper_->currentData().toString().toStdString());
  upperSettings_->setVisible(info != nullptr);
  if (info != nullptr) upperSettings_->SetDecoder(*info, {}, options);
}

// Rebuilds the whole store on every finish or cancel. It describes every decoder of the run list,
// appends each finished run's annotations under the list's names and gathers the failures. Runs
// that are still decoding or were cancelled add nothing.
void DecodeWindow::ShowFinished() {
  auto store = std::make_shared<AnnotationStore>();
  for (std::size_t e = 0; e < ran_.size() && e < ranNames_.size(); ++e) {
    const DecoderStack stack = RequestOf({ran_[e]}).Stacks.front();
    for (std::size_t k = 0; k < stack.size() && k < ranNames_[e].size(); ++k)
      if (const DecoderInfo* info = Info(stack[k].Id)) store->Describe(ranNames_[e][k], *info);
  }
  outcome_ = {};
  std::optional<DecodeError> error;
  bool decoding = false;
  // Stays true only while every run is either still decoding or finished with an Error. For
  // example, two runs that both end with an Error leave it true; one cancelled run makes it false.
  bool allFailed = true;  // every run that ended could not run at all
  for (std::size_t e = 0; e < runs_.size() && e < ranNames_.size(); ++e) {
    const EntryRun& run = runs_[e];
    if (run.Now == EntryRun::State::Decoding) decoding = true;
    if (run.Now != EntryRun::State::Finished) {
      allFailed = allFailed && run.Now == EntryRun::State::Decoding;
      continue;
    }
    if (run.Outcome.Error) {
      if (!error) error = run.Outcome.Error;
      continue;
    }
    allFailed = false;
    for (std::size_t i = 0; i < run.Annotations->Size(); ++i) {
      Annotation a = run.Annotations->ToAnnotation(i);
      if (const auto k = std::ranges::find(run.Names, a.Decoder); k != run.Names.end())
        a.Decoder = ranNames_[e][static_cast<std::size_t>(k - run.Names.begin())];
      store->Append(a);
    }
    outcome_.Failures.insert(outcome_.Failures.end(), run.Outcome.Failures.begin(),
                             run.Outcome.Failures.end());
  }
  store->Finish();
  ShowResults();
  ShowCancel();
  progress_->setVisible(decoding);
  // The table is left empty with the first error as the status only when nothing decodes any more
  // and no run produced results.
  if (!decoding && allFailed && error) {
    model_->SetAnnotations({}, runPeriodNs_, runFrequencyIndex_);
    SetStatus(QStringLiteral("Not decoded: %1").arg(Text(error->Message)));
    return;
  }
  model_->SetAnnotations(store, runPeriodNs_, runFrequencyIndex_);
  // With one entry in the list, every row comes from one decoder, so the Decoder column is hidden.
  table_->setColumnHidden(AnnotationTable::DecoderColumn, ran_.size() < 2);
  ShowClasses();
  if (decoding) {
    int left = 0;
    for (const EntryRun& run : runs_) left += run.Now == EntryRun::State::Decoding ? 1 : 0;
    SetStatus(QStringLiteral("%1 annotations so far; %2 of %3 decoders still decoding...")
                  .arg(model_->rowCount())
                  .arg(left)
                  .arg(runs_.size()));
  } else {
    ShowCount();
  }
  // The Text column, the last, takes the width the others leave.
  for (const int column : {AnnotationTable::StartColumn, AnnotationTable::EndColumn,
                           AnnotationTable::DecoderColumn, AnnotationTable::ClassColumn})
    table_->resizeColumnToContents(column);
  // Listeners and the search bar are handed the new store only after it is finished.
  emit ResultsChanged();
  SearchShown();
}

// Writes each run's state into column 1 of the entry list: "decoding...", the notes joined with ";
// ", or "decoded" when there are no notes. Notes are drawn in orange-brown. Entries without a run
// are left as they are.
void DecodeWindow::ShowResults() {
  for (std::size_t e = 0; e < runs_.size(); ++e) {
    QTreeWidgetItem* item = entries_->topLevelItem(static_cast<int>(e));
    if (item == nullptr) continue;
    const EntryRun& run = runs_[e];
    QStringList notes;
    if (run.Now == EntryRun::State::Decoding) {
      item->setText(1, QStringLiteral("decoding..."));
      item->setToolTip(1, QString());
      item->setForeground(1, QBrush());
      continue;
    }
    if (run.Now == EntryRun::State::Cancelled) notes << QStringLiteral("cancelled");
    if (run.Now == EntryRun::State::Finished) {
      const RunOutcome& outcome = run.Outcome;
      if (outcome.Error)
        notes << QStringLiteral("not decoded: %1").arg(Text(outcome.Error->Message));
      for (const DecoderFailure& failure : outcome.Failures) notes << Text(FailureText(failure));
      if (outcome.StoppedAfter)
        notes << QStringLiteral("stopped after %1 annotations").arg(*outcome.StoppedAfter);
    }
    item->setText(1,
                  notes.isEmpty() ? QStringLiteral("decoded") : notes.join(QStringLiteral("; ")));
    item->setToolTip(1, item->text(1));
    item->setForeground(1, notes.isEmpty() ? QBrush() : QBrush(QColor(0xB0, 0x40, 0x00)));
  }
}

// Offers the classes of every decoder in the run list, each class id once. The previous choice
// stays when it is still offered, and otherwise falls back to "All classes". Signals are blocked,
// so the filter is applied exactly once afterwards.
void DecodeWindow::ShowClasses() {
  const QString kept = classFilter_->currentData().toString();
  {
    const QSignalBlocker quiet(classFilter_);
    classFilter_->clear();
    classFilter_->addItem(QStringLiteral("All classes"), QString());
    for (const DecoderStack& stack : RequestOf(ran_).Stacks)
      for (const StackedDecoder& decoder : stack)
        if (const DecoderInfo* info = Info(decoder.Id))
          for (const AnnotationClass& cls : info->Classes)
            if (classFilter_->findData(Text(cls.Id)) < 0)
              classFilter_->addItem(Text(cls.Id + " (" + cls.Description + ")"), Text(cls.Id));
    classFilter_->setCurrentIndex(std::max(0, classFilter_->findData(kept)));
  }
  FilterClasses();
}

// The class id is escaped and anchored, so the filter matches that class exactly, not a longer id
// that contains it or regex characters in the id. Empty data means all classes.
void DecodeWindow::FilterClasses() {
  const QString cls = classFilter_->currentData().toString();
  shown_->setFilterRegularExpression(
      cls.isEmpty() ? QString() : QStringLiteral("^%1$").arg(QRegularExpression::escape(cls)));
}

// Shows "500 annotations." or "120 of 500 annotations.", then how each run ended, naming it by the
// first name of its stack, then every failure.
void DecodeWindow::ShowCount() {
  const int all = model_->rowCount();
  const int shown = shown_->rowCount();
  QString text = shown == all ? QStringLiteral("%1 annotations.").arg(all)
                              : QStringLiteral("%1 of %2 annotations.").arg(shown).arg(all);
  // How the runs ended, where they did not decode everything.
  for (std::size_t e = 0; e < runs_.size() && e < ranNames_.size(); ++e) {
    const EntryRun& run = runs_[e];
    const QString name = Text(ranNames_[e].front());
    if (run.Now == EntryRun::State::Cancelled) text += QStringLiteral(" %1 cancelled.").arg(name);
    if (run.Now != EntryRun::State::Finished) continue;
    if (run.Outcome.Error)
      text += QStringLiteral(" %1 not decoded: %2.").arg(name, Text(run.Outcome.Error->Message));
    if (run.Outcome.StoppedAfter)
      text += runs_.size() < 2 ? QStringLiteral(" Decoding stopped after %1 annotations.")
                                     .arg(*run.Outcome.StoppedAfter)
                               : QStringLiteral(" Decoding %1 stopped after %2 annotations.")
                                     .arg(name)
                                     .arg(*run.Outcome.StoppedAfter);
  }
  for (const DecoderFailure& failure : outcome_.Failures)
    text += QLatin1Char(' ') + Text(FailureText(failure)) + QLatin1Char('.');
  SetStatus(text);
}

// Clears the old results even before the decoders are known, because they belong to the old
// capture.
void DecodeWindow::CaptureChanged() {
  // The results belong to the capture that was on screen; the decoder they came from runs on
  // the new one, and the form shows it again.
  CancelRuns();
  progress_->setVisible(false);
  model_->SetAnnotations({}, runPeriodNs_, runFrequencyIndex_);
  if (!decodersKnown_) return;
  if (decoderList_.empty()) {
    SetStatus(QStringLiteral("A new capture is on screen."));
    return;
  }
  StartRun(QStringLiteral("Decoding the new capture..."));
}

// Maps the proxy row to the store's row; the start sample times the zoom gives the pixel to centre
// on.
void DecodeWindow::CentreOnRow(const QModelIndex& index) {
  const QModelIndex source = shown_->mapToSource(index);
  if (!source.isValid()) return;
  const auto start = model_->Annotations().Start(static_cast<std::size_t>(source.row()));
  view_.CentreOn(static_cast<std::int32_t>(start) * view_.Zoom());
}

// The annotation index is a row of the model's store, the one the search bar searches.
void DecodeWindow::GoTo(std::size_t annotation) {
  view_.CentreOn(static_cast<std::int32_t>(model_->Annotations().Start(annotation)) * view_.Zoom());
  ChooseRow(annotation);
}

// Only decoders of entries ticked for drawing are searched, under the list's names that the
// store's annotations carry.
void DecodeWindow::SearchShown() {
  std::set<std::string> shown;
  for (std::size_t e = 0; e < ran_.size() && e < ranNames_.size(); ++e)
    if (ran_[e].Shown) shown.insert(ranNames_[e].begin(), ranNames_[e].end());
  search_->SetResults(model_->SharedAnnotations(), std::move(shown));
}

// When the class filter hides the row, the filter is reset to "All classes"; its signal refilters
// the table before the row is mapped again. choosingFromDiagram_ is set only around the selection,
// so the row handler highlights the row without centring it.
void DecodeWindow::ChooseRow(std::size_t annotation) {
  QModelIndex row = shown_->mapFromSource(model_->index(static_cast<int>(annotation), 0));
  if (!row.isValid()) {
    // Filtered out of the table: the filter gives way.
    classFilter_->setCurrentIndex(0);
    row = shown_->mapFromSource(model_->index(static_cast<int>(annotation), 0));
  }
  choosingFromDiagram_ = true;
  table_->setCurrentIndex(row);
  table_->scrollTo(row);
  choosingFromDiagram_ = false;
}

// Diagram clicks always continue to the diagram itself, since false is returned. Return, Enter and
// Space in the table are used up only when a row is current.
bool DecodeWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == diagramWidget_ && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton)
      if (const std::optional<std::size_t> i = diagram_->AnnotationAt(press->position().toPoint()))
        ChooseRow(*i);
    return false;  // the diagram's own handlers go on as always
  }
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

// Saves the rows as the table shows them, filtered and in proxy order. The proposed name comes
// from the capture file's base name. ".csv" is appended when missing, checked without regard to
// case, before the overwrite question, so the name confirmed is the one written.
void DecodeWindow::SaveTable() {
  UiServices& ui = view_.Ui();
  FileDialogRequest request;
  request.Filter = QStringLiteral("CSV files (*.csv)|*.csv");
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
  // Times use the model's period, so they match the table.
  const std::string text = AnnotationsText(rows, model_->PeriodNs(), AnnotationFormat::Csv);
  if (!WriteCaptureFile(name->toStdString(),
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
    ui.MessageDlg(MessageKind::Error, QStringLiteral("Cannot write %1.").arg(*name), mbOK);
  else
    SetStatus(QStringLiteral("%1 rows saved to %2.").arg(rows.size()).arg(*name));
}

// Closing stops every run. The results stay in the model, and the status is cleared only when
// there are none.
void DecodeWindow::closeEvent(QCloseEvent* event) {
  CancelRuns();
  progress_->setVisible(false);
  if (model_->rowCount() == 0) SetStatus(QString());
  QWidget::closeEvent(event);
}

void DecodeWindow::SetStatus(const QString& text) { status_->setText(text); }

std::shared_ptr<const AnnotationStore> DecodeWindow::Results() const {
  return model_->SharedAnnotations();
}

}  // namespace kvx::decode
