#pragma once
// The context menu of the channel label column: a right click beside the labels (not on a
// channel's trigger button), or the keyboard's menu key there, opens it. Its items are the ways
// into the windows of their own that the diagram has (the overview, decoding); each item's
// shortcut works anywhere in the main window and shows beside the item.
#include <QKeySequence>
#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QPoint;

namespace kvx {

class TSDIAppForm;

class LabelColumnMenu : public QObject {
  Q_OBJECT
 public:
  explicit LabelColumnMenu(TSDIAppForm& form);

  QAction* AddItem(const QString& text, const QKeySequence& shortcut,
                   std::function<void()> handler);
  QMenu* Menu() const { return menu_; }

  // Opens the menu at a point of the label column, as a right click there does; nothing over a
  // channel's trigger button. Returns whether it opened.
  bool OpenAt(const QPoint& columnPoint);

  // Gives the column a tool tip that names the items with their keys, then `more`, so that the
  // menu can be found.
  void DescribeInToolTip(const QString& more);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TSDIAppForm& form_;
  QMenu* menu_;
};

}  // namespace kvx
