/*
 * Presents a vector of annotations as a flat Qt table model with start, end, class and text
 * columns. SetAnnotations swaps the whole vector inside a model reset, so attached views re-read
 * every row.
 */
#include "decode/annotation_table.h"

#include "decode/annotation_format.h"

namespace kvx::decode {

void AnnotationTable::SetAnnotations(std::vector<Annotation> annotations, std::uint32_t periodNs) {
  beginResetModel();
  annotations_ = std::move(annotations);
  periodNs_ = periodNs;
  endResetModel();
}

int AnnotationTable::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(annotations_.size());
}

int AnnotationTable::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant AnnotationTable::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Annotation& a = annotations_[static_cast<std::size_t>(index.row())];
  // The tooltip lists every text, one per line, while the cell shows only the first.
  if (role == Qt::ToolTipRole && index.column() == TextColumn) {
    QStringList texts;
    for (const std::string& text : a.Texts) texts << QString::fromStdString(text);
    return texts.join(QLatin1Char('\n'));
  }
  if (role == Qt::TextAlignmentRole && index.column() <= EndColumn)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    // Times are formatted from the sample number and the sample period in nanoseconds given to
    // SetAnnotations.
    case StartColumn: return QString::fromStdString(SampleSeconds(a.StartSample, periodNs_));
    case EndColumn: return QString::fromStdString(SampleSeconds(a.EndSample, periodNs_));
    case ClassColumn: return QString::fromStdString(a.Class);
    // An annotation without texts shows an empty cell.
    case TextColumn: return a.Texts.empty() ? QString() : QString::fromStdString(a.Texts.front());
    default: return {};
  }
}

QVariant AnnotationTable::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case StartColumn: return QStringLiteral("Start (s)");
    case EndColumn: return QStringLiteral("End (s)");
    case ClassColumn: return QStringLiteral("Class");
    case TextColumn: return QStringLiteral("Text");
    default: return {};
  }
}

}  // namespace kvx::decode
