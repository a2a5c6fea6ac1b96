#pragma once
// The decoded annotations as a table: start time, end time, class and the longest text, the
// times as the readouts show them ("59.0 us"); the exact seconds are kept for saving.
#include <QAbstractTableModel>

#include <cstdint>
#include <memory>

#include "decode/annotation_store.h"

namespace kvx::decode {

class AnnotationTable : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { StartColumn, EndColumn, DecoderColumn, ClassColumn, TextColumn, ColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  void SetAnnotations(std::shared_ptr<const AnnotationStore> annotations, std::uint32_t periodNs,
                      std::int32_t frequencyIndex);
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

  std::shared_ptr<const AnnotationStore> annotations_ = std::make_shared<const AnnotationStore>();
  std::uint32_t periodNs_ = 500;
  std::int32_t frequencyIndex_ = 0;
};

}  // namespace kvx::decode
