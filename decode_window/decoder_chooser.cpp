/*
 * Lists the library's decoders that read samples in a two-column tree, each row keeping its
 * decoder's id under kIdRole in the first column. Typing in the filter takes every row out, ranks
 * it with MatchOf, sorts stably by rank then name, puts the rows back and hides those that do not
 * match. The current row is restored under a signal blocker, so reordering never emits
 * ChoiceChanged. Return picks the first row shown and emits Taken.
 */
#include "decode_window/decoder_chooser.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kvx::decode {

namespace {

// Chosen, ShowChosen and MatchOf all read the id from this role of column 0.
constexpr int kIdRole = Qt::UserRole;

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The enum's order is the rank the filter sorts by. An empty text never equals a name but starts
// every one, so clearing the filter makes each row Start and shows them all by name.
DecoderChooser::Match DecoderChooser::MatchOf(const QString& text, const QTreeWidgetItem& item) {
  const QString name = item.text(0);
  const QString id = item.data(0, kIdRole).toString();
  if (name.compare(text, Qt::CaseInsensitive) == 0 || id.compare(text, Qt::CaseInsensitive) == 0)
    return Match::Exact;
  // With the text "ab", a decoder named "AB" is Exact, "abc" is Start and "xab" is Elsewhere; only
  // Elsewhere also searches the description column.
  if (name.startsWith(text, Qt::CaseInsensitive) || id.startsWith(text, Qt::CaseInsensitive))
    return Match::Start;
  if (name.contains(text, Qt::CaseInsensitive) || id.contains(text, Qt::CaseInsensitive) ||
      item.text(1).contains(text, Qt::CaseInsensitive))
    return Match::Elsewhere;
  return Match::None;
}

DecoderChooser::DecoderChooser(QWidget* parent)
    : QWidget(parent), filter_(new QLineEdit), list_(new QTreeWidget) {
  filter_->setObjectName(QStringLiteral("DecoderFilter"));
  list_->setObjectName(QStringLiteral("DecoderList"));
  filter_->setPlaceholderText(QStringLiteral("Filter decoders"));
  filter_->setAccessibleName(filter_->placeholderText());
  filter_->setClearButtonEnabled(true);
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("Decoder"), QStringLiteral("Description")});
  list_->setRootIsDecorated(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(filter_);
  layout->addWidget(list_);
  connect(filter_, &QLineEdit::textChanged, this, &DecoderChooser::Filter);
  connect(filter_, &QLineEdit::returnPressed, this, &DecoderChooser::TakeFirstShown);
  connect(list_, &QTreeWidget::currentItemChanged, this, &DecoderChooser::ChoiceChanged);
}

void DecoderChooser::SetDecoders(const std::vector<DecoderInfo>& decoders) {
  // Rows are appended to those already listed; nothing is cleared first.
  for (const DecoderInfo& decoder : decoders) {
    // Decoders of other decoders' output need a stack; this window runs decoders of samples.
    if (!decoder.ReadsSamples()) continue;
    auto* item = new QTreeWidgetItem(
        list_, {Text(decoder.Name), Text(decoder.LongName + ": " + decoder.Description)});
    item->setData(0, kIdRole, Text(decoder.Id));
    item->setToolTip(1, Text(decoder.Description));
  }
  list_->sortItems(0, Qt::AscendingOrder);
}

std::string DecoderChooser::Chosen() const {
  const QTreeWidgetItem* item = list_->currentItem();
  return item != nullptr ? item->data(0, kIdRole).toString().toStdString() : std::string();
}

void DecoderChooser::ShowChosen(const std::string& id) {
  // Every row with the id is made current in turn, so the last one wins; with no match the choice
  // stays as it was.
  const QSignalBlocker quiet(list_);
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->data(0, kIdRole).toString().toStdString() == id)
      list_->setCurrentItem(list_->topLevelItem(i));
}

void DecoderChooser::Filter(const QString& text) {
  // The best matches first, each group by name; the rest hidden.
  const QSignalBlocker quiet(list_);
  QTreeWidgetItem* current = list_->currentItem();
  std::vector<std::pair<Match, QTreeWidgetItem*>> items;
  while (list_->topLevelItemCount() > 0) {
    QTreeWidgetItem* item = list_->takeTopLevelItem(0);
    items.emplace_back(MatchOf(text, *item), item);
  }
  // Stable sort by rank, then by name compared as QString.
  std::ranges::stable_sort(items, [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second->text(0) < b.second->text(0);
  });
  for (const auto& [match, item] : items) {
    list_->addTopLevelItem(item);
    item->setHidden(match == Match::None);
  }
  // The chosen row stays chosen even when the filter hides it.
  list_->setCurrentItem(current);
}

void DecoderChooser::TakeFirstShown() {
  // After Filter the best match is the first row shown; when every row is hidden nothing is taken
  // and Taken is not emitted.
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (!list_->topLevelItem(i)->isHidden()) {
      list_->setCurrentItem(list_->topLevelItem(i));
      emit Taken();
      return;
    }
}

}  // namespace kvx::decode
