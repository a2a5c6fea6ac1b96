#pragma once
// A splitter whose handles assistive technology sees as separators that can be moved (see
// platform/accessibility.h).
#include <QSplitter>

namespace kvx {

class SplitterHandle : public QSplitterHandle {
  Q_OBJECT
 public:
  using QSplitterHandle::QSplitterHandle;
};

class Splitter : public QSplitter {
  Q_OBJECT
 public:
  Splitter(Qt::Orientation orientation, QWidget* parent);

 protected:
  QSplitterHandle* createHandle() override;
};

}  // namespace kvx
