#pragma once
// The decoded annotations as a table: start time, end time, class and the longest text, the
// times as the readouts show them ("59.0 us"); the exact seconds are kept for saving. It shows
// all of them, or those of one class: a list of indexes made beside it, so that a class of a
// million annotations is chosen without asking every row for its text. A view learns of a
// million rows a slice at a time, one slice per turn of the event loop, so that making room for
// them never holds the window up.
#include <QAbstractTableModel>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "decode/annotation_store.h"

namespace kvx::decode {

class AnnotationTable : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { StartColumn, EndColumn, DecoderColumn, ClassColumn, TextColumn, ColumnCount };

  // Rows a view learns of at a time.
  static constexpr int kSlice = 65536;

  using QAbstractTableModel::QAbstractTableModel;

  // The rows shown: indexes into the annotations, in order; null for all of them.
  using Shown = std::shared_ptr<const std::vector<std::uint32_t>>;

  void SetAnnotations(std::shared_ptr<const AnnotationStore> annotations, std::uint32_t periodNs,
                      std::int32_t frequencyIndex);
  void SetShown(Shown shown);
  // The rows shown, whether a view knows of them all yet or not.
  int ShownRows() const;
  // The annotation of a row, and the row of an annotation (none when it is not shown; a view
  // learns at once of the rows up to it).
  std::size_t AnnotationAt(int row) const;
  std::optional<int> RowOf(std::size_t annotation);
  // The annotations of a class, in order (all of them for an empty class id).
  static Shown OfClass(const AnnotationStore& annotations, const std::string& classId);
  const AnnotationStore& Annotations() const { return *annotations_; }
  std::shared_ptr<const AnnotationStore> SharedAnnotations() const { return annotations_; }
  std::uint32_t PeriodNs() const { return periodNs_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QString Time(std::uint64_t sample) const;
  // Ends a reset of the rows shown: the views learn of the first slice, of the others later.
  void Restart();
  // Tells the views of the rows up to `rows`.
  void Reveal(int rows);
  // Tells them of the next slice on the next turn of the event loop, and so on to the last.
  void RevealLater();

  std::shared_ptr<const AnnotationStore> annotations_ = std::make_shared<const AnnotationStore>();
  Shown shown_;
  int revealed_ = 0;              // the rows the views know of
  std::uint64_t generation_ = 0;  // of the rows shown, so that a slice late for them is dropped
  std::uint32_t periodNs_ = 500;
  std::int32_t frequencyIndex_ = 0;
};

}  // namespace kvx::decode
