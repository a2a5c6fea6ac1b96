/*
 * Shows the session's decoder list as a two-column tree. Each DecoderEntry gets a row with a tick
 * for Shown, and each unrestored line follows after them, so the top-level index of a decoder row
 * matches its index in the session. ShowEntries rebuilds every row with signals blocked. ShowRuns
 * then fills the Result column by index, so it depends on the rows ShowEntries made. Edits go back
 * through session_.ChangeDrawing by index: a tick sets Shown, and the context menu's row actions
 * rewrite Rows or UpperRows.
 */
#include "decode_window/run_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "decode/drawn_rows.h"
#include "decode_window/decode_session.h"

namespace kvx::decode {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A result that is not simply "decoded".
const QColor kNoteColour(0xB0, 0x40, 0x00);

}  // namespace

RunList::RunList(DecodeSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      entries_(new QTreeWidget),
      remove_(new QPushButton(QStringLiteral("Re&move"))),
      cancel_(new QPushButton(QStringLiteral("&Cancel"))) {
  entries_->setObjectName(QStringLiteral("DecoderEntries"));
  remove_->setObjectName(QStringLiteral("RemoveButton"));
  cancel_->setObjectName(QStringLiteral("CancelDecoderButton"));
  entries_->setColumnCount(2);
  entries_->setHeaderLabels(
      {QStringLiteral("Decoders run (ticked: drawn)"), QStringLiteral("Result")});
  entries_->setRootIsDecorated(false);
  // The decoders take what the results leave, which is as wide as its header or "decoding...";
  // a longer result shows whole in its tool tip.
  QHeaderView* header = entries_->header();
  // Column 0 stretches, and column 1 is as wide as its header or "decoding..." plus two spaces,
  // whichever is wider.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->resizeSection(
      1, std::max(header->sectionSizeHint(1),
                  entries_->fontMetrics().horizontalAdvance(QStringLiteral("decoding...  "))));
  entries_->setToolTip(QStringLiteral(
      "Every decoder of this list runs on each new capture. Choose one to edit it, tick it to "
      "draw its annotations on the diagram."));
  cancel_->setToolTip(
      QStringLiteral("Stop decoding the chosen decoder; the others go on and are shown"));
  // Enabled only by ShowRuns, when the chosen decoder is decoding.
  cancel_->setEnabled(false);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(entries_, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(remove_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  layout->addLayout(buttons);

  connect(remove_, &QPushButton::clicked, this, &RunList::RemoveClicked);
  connect(cancel_, &QPushButton::clicked, this, [this] { session_.CancelDecoder(Chosen()); });
  // The Cancel button depends on which decoder is chosen, so the runs are shown again before the
  // choice is announced.
  connect(entries_, &QTreeWidget::currentItemChanged, this, [this] {
    ShowRuns();
    emit ChoiceChanged(Chosen());
  });
  connect(entries_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    const int index = entries_->indexOfTopLevelItem(item);
    // itemChanged also fires for the Result text, so only column 0 of a top-level item counts.
    // ShowEntries blocks signals, so its own ticks never reach here.
    if (column != 0 || index < 0) return;
    const bool shown = item->checkState(0) == Qt::Checked;
    session_.ChangeDrawing(static_cast<std::size_t>(index),
                           [shown](DecoderEntry& e) { e.Shown = shown; });
  });
  // The rows a decoder draws, chosen from its context menu.
  entries_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(entries_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // A click away from any item gives -1, which ChooseRows ignores.
    ChooseRows(entries_->indexOfTopLevelItem(entries_->itemAt(at)),
               entries_->viewport()->mapToGlobal(at));
  });
}

int RunList::Chosen() const { return entries_->indexOfTopLevelItem(entries_->currentItem()); }

void RunList::ShowEntries() {
  const QSignalBlocker quiet(entries_);
  entries_->clear();
  for (const DecoderEntry& entry : session_.Decoders()) {
    // A decoder the library does not know has no summary, so its row shows the bare stack text.
    const DecoderInfo* bottom = session_.Info(entry.Decoder.Id);
    const DecoderInfo* upper = entry.Upper ? session_.Info(entry.Upper->Id) : nullptr;
    auto* item = new QTreeWidgetItem(
        entries_, {Text(bottom != nullptr ? EntrySummary(entry, *bottom, upper) : StackText(entry)),
                   QString()});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, entry.Shown ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(0, Text(StackText(entry)));
  }
  // What was remembered but does not run, as it was, for the user to see and remove: across
  // both columns, so that the reason can be read.
  for (const UnrestoredEntry& line : session_.Unrestored()) {
    const QString note = QStringLiteral("not restored: %1").arg(line.Reason);
    auto* item = new QTreeWidgetItem(
        entries_, {line.Text.isEmpty() ? note : QStringLiteral("%1 (%2)").arg(line.Text, note)});
    item->setFirstColumnSpanned(true);
    item->setToolTip(0, item->text(0));
    item->setForeground(0, kNoteColour);
  }
  // The session's current decoder is chosen again when it has a row. Otherwise no row is current.
  const int current = session_.Current();
  if (current >= 0 && current < entries_->topLevelItemCount())
    entries_->setCurrentItem(entries_->topLevelItem(current));
  // Unrestored lines count as rows, so they alone are enough to enable Remove.
  remove_->setEnabled(session_.DecodersKnown() && entries_->topLevelItemCount() > 0);
}

void RunList::ShowRuns() {
  const auto& runs = session_.Runs();
  for (std::size_t e = 0; e < runs.size(); ++e) {
    // The list may have fewer rows than there are runs, so a run with no row is skipped.
    QTreeWidgetItem* item = entries_->topLevelItem(static_cast<int>(e));
    if (item == nullptr) continue;
    const DecodeSession::EntryRun& run = runs[e];
    QStringList notes;
    // A decoder still decoding shows only "decoding..." in the default colour, and no notes.
    if (run.Now == DecodeSession::EntryRun::State::Decoding) {
      item->setText(1, QStringLiteral("decoding..."));
      item->setToolTip(1, QString());
      item->setForeground(1, QBrush());
      continue;
    }
    if (run.Now == DecodeSession::EntryRun::State::Cancelled) notes << QStringLiteral("cancelled");
    if (run.Now == DecodeSession::EntryRun::State::Finished) {
      const RunOutcome& outcome = run.Outcome;
      if (outcome.Error)
        notes << QStringLiteral("not decoded: %1").arg(Text(outcome.Error->Message));
      for (const DecoderFailure& failure : outcome.Failures) notes << Text(FailureText(failure));
      if (outcome.StoppedAfter)
        notes << QStringLiteral("stopped after %1 annotations").arg(*outcome.StoppedAfter);
    }
    // A state with no notes reads "decoded". An error plus a stop reads like "not decoded: …;
    // stopped after 1000 annotations", in the note colour.
    item->setText(1,
                  notes.isEmpty() ? QStringLiteral("decoded") : notes.join(QStringLiteral("; ")));
    item->setToolTip(1, item->text(1));
    item->setForeground(1, notes.isEmpty() ? QBrush() : kNoteColour);
  }
  cancel_->setEnabled(session_.Decoding(Chosen()));
}

void RunList::ChooseRows(int index, const QPoint& globalAt) {
  // Unrestored lines lie past the decoders, so they get no menu.
  if (index < 0 || static_cast<std::size_t>(index) >= session_.Decoders().size()) return;
  const DecoderEntry& entry = session_.Decoders()[static_cast<std::size_t>(index)];
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("DrawnRowsMenu"));
  if (session_.Decoding(index)) {
    QAction* cancel = menu.addAction(QStringLiteral("Cancel decoding"));
    cancel->setObjectName(QStringLiteral("CancelDecodingAction"));
    connect(cancel, &QAction::triggered, this, [this, index] { session_.CancelDecoder(index); });
  }
  menu.addSection(QStringLiteral("Rows drawn on the diagram"));
  // The first pass offers the bottom decoder's rows and the second the upper decoder's. A decoder
  // that is absent or unknown to the library offers none.
  for (const bool upper : {false, true}) {
    const StackedDecoder* decoder =
        upper ? (entry.Upper ? &*entry.Upper : nullptr) : &entry.Decoder;
    const DecoderInfo* info = decoder != nullptr ? session_.Info(decoder->Id) : nullptr;
    if (info == nullptr) continue;
    // The rows drawn now, used to tick each action.
    const std::vector<std::string> drawn = ChosenRows(entry, upper, *info);
    for (const AnnotationRow& row : info->Rows) {
      QAction* action =
          menu.addAction(Text(info->Id + ": " + row.Id + " (" + row.Description + ")"));
      action->setCheckable(true);
      action->setChecked(std::ranges::find(drawn, row.Id) != drawn.end());
      connect(action, &QAction::toggled, this, [this, index, upper, id = row.Id, info](bool on) {
        // The list is rebuilt from the entry as it is when toggled. The id is erased first, so
        // ticking it twice never adds it twice, and a newly ticked row goes last.
        session_.ChangeDrawing(static_cast<std::size_t>(index), [&](DecoderEntry& e) {
          std::vector<std::string> rows = ChosenRows(e, upper, *info);
          std::erase(rows, id);
          if (on) rows.push_back(id);
          (upper ? e.UpperRows : e.Rows) = rows;
        });
      });
    }
  }
  // exec blocks until the menu closes. The actions belong to the menu and go with it on return.
  menu.exec(globalAt);
}

}  // namespace kvx::decode
