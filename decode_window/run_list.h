#pragma once
// The Decode window's list of decoders run: each decoder of the session's list with its tick
// (drawn on the diagram or not) and how its last run went; Remove and Cancel beside it, and a
// context menu per decoder to cancel it and to choose the rows it draws.
#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace kvx::decode {

class DecodeSession;

class RunList : public QWidget {
  Q_OBJECT
 public:
  explicit RunList(DecodeSession& session, QWidget* parent = nullptr);

  // The decoder of the list chosen; -1: none.
  int Chosen() const;
  // Shows the list as the session has it, its current decoder chosen.
  void ShowEntries();
  // Shows how each decoder's run is going, and whether the chosen one can be cancelled.
  void ShowRuns();

 signals:
  // The user chose another decoder of the list.
  void ChoiceChanged(int index);
  void RemoveClicked();

 private:
  void ChooseRows(int index, const QPoint& globalAt);

  DecodeSession& session_;
  QTreeWidget* entries_;
  QPushButton* remove_;
  QPushButton* cancel_;
};

}  // namespace kvx::decode
