/*
 * Serves the decoded annotations to Qt views as a flat table whose rows are either every
 * annotation in store order or the indexes in shown_. Setting the store or the shown list resets
 * the model and bumps generation_. Restart then makes the first kSlice rows known at once, and
 * RevealLater queues zero-delay timers that each add one more slice until all shown rows are
 * known. A timer left over from an earlier generation returns without acting. rowCount reports
 * only revealed_, RowOf reveals up to a looked-up row at once, and data maps each row through
 * AnnotationAt into the store.
 */
#include "decode_window/annotation_table.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "cursors/readouts.h"

namespace kvx::decode {

// A null store becomes an empty one, so annotations_ is never null; shown_ is cleared because its
// indexes belonged to the previous store.
void AnnotationTable::SetAnnotations(std::shared_ptr<const AnnotationStore> annotations,
                                     std::uint32_t periodNs, std::int32_t frequencyIndex) {
  beginResetModel();
  annotations_ = annotations ? std::move(annotations) : std::make_shared<const AnnotationStore>();
  shown_.reset();
  periodNs_ = periodNs;
  frequencyIndex_ = frequencyIndex;
  Restart();
}

// The indexes must be ascending, because RowOf binary-searches them.
void AnnotationTable::SetShown(Shown shown) {
  beginResetModel();
  shown_ = std::move(shown);
  Restart();
}

// With 200000 shown rows, the views learn of 65536 here, then 131072, 196608 and 200000 on three
// later turns of the event loop.
void AnnotationTable::Restart() {
  ++generation_;
  revealed_ = std::min(ShownRows(), kSlice);
  endResetModel();
  RevealLater();
}

int AnnotationTable::ShownRows() const {
  return static_cast<int>(shown_ != nullptr ? shown_->size() : annotations_->Size());
}

// Never shrinks the row count, and clamps to the shown rows; a request at or below revealed_ does
// nothing.
void AnnotationTable::Reveal(int rows) {
  const int wanted = std::min(ShownRows(), rows);
  if (wanted <= revealed_) return;
  beginInsertRows({}, revealed_, wanted - 1);
  revealed_ = wanted;
  endInsertRows();
}

void AnnotationTable::RevealLater() {
  if (revealed_ == ShownRows()) return;
  // The timer takes this model as its context, so Qt drops it if the model is destroyed first.
  QTimer::singleShot(0, this, [this, generation = generation_] {
    if (generation != generation_) return;
    Reveal(revealed_ + kSlice);
    RevealLater();
  });
}

std::size_t AnnotationTable::AnnotationAt(int row) const {
  const auto r = static_cast<std::size_t>(row);
  return shown_ != nullptr ? (*shown_)[r] : r;
}

// Returns nullopt for an index past the store or one left out of shown_. Otherwise it reveals
// through that row so a view can select it immediately.
std::optional<int> AnnotationTable::RowOf(std::size_t annotation) {
  if (annotation >= annotations_->Size()) return std::nullopt;
  int row = static_cast<int>(annotation);
  if (shown_ != nullptr) {
    const auto found = std::ranges::lower_bound(*shown_, annotation);
    if (found == shown_->end() || *found != annotation) return std::nullopt;
    row = static_cast<int>(found - shown_->begin());
  }
  Reveal(row + 1);
  return row;
}

// The scan runs in index order, so the list comes out ascending as RowOf requires; an empty id
// returns null, meaning every row.
AnnotationTable::Shown AnnotationTable::OfClass(const AnnotationStore& annotations,
                                                const std::string& classId) {
  if (classId.empty()) return nullptr;
  auto rows = std::make_shared<std::vector<std::uint32_t>>();
  for (std::size_t i = 0; i < annotations.Size(); ++i)
    if (annotations.Class(i) == classId) rows->push_back(static_cast<std::uint32_t>(i));
  return rows;
}

QString AnnotationTable::Time(std::uint64_t sample) const {
  // A capture holds at most 32768 samples; an end one past the last is still well inside.
  const auto x = static_cast<std::int32_t>(
      std::min<std::uint64_t>(sample, std::numeric_limits<std::int32_t>::max()));
  return QString::fromStdString(
      TimeText(x, frequencyIndex_, 1, QLocale().decimalPoint().toStdString()));
}

int AnnotationTable::rowCount(const QModelIndex& parent) const {
  // A flat table: no index has children.
  return parent.isValid() ? 0 : revealed_;
}

int AnnotationTable::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant AnnotationTable::data(const QModelIndex& index, int role) const {
  // Rows not yet revealed give nothing, even though the store holds them.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::size_t i = AnnotationAt(index.row());
  const AnnotationStore& a = *annotations_;
  const auto text = [](std::string_view t) {
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
  };
  // The tooltip joins every text of the annotation, one per line, while the cell shows only the
  // first.
  if (role == Qt::ToolTipRole && index.column() == TextColumn) {
    QStringList texts;
    for (std::size_t k = 0; k < a.TextCount(i); ++k) texts << text(a.Text(i, k));
    return texts.join(QLatin1Char('\n'));
  }
  // Right-aligns the two time columns, which are the ones up to EndColumn.
  if (role == Qt::TextAlignmentRole && index.column() <= EndColumn)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case StartColumn: return Time(a.Start(i));
    case EndColumn: return Time(a.End(i));
    case DecoderColumn: return text(a.Decoder(i));
    case ClassColumn: return text(a.Class(i));
    case TextColumn: return a.TextCount(i) == 0 ? QString() : text(a.Text(i, 0));
    default: return {};
  }
}

QVariant AnnotationTable::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case StartColumn: return QStringLiteral("Start");
    case EndColumn: return QStringLiteral("End");
    case DecoderColumn: return QStringLiteral("Decoder");
    case ClassColumn: return QStringLiteral("Class");
    case TextColumn: return QStringLiteral("Text");
    default: return {};
  }
}

}  // namespace kvx::decode
