#pragma once
// The Decode window's results: the annotations of the last run as a table, a class to show
// only its rows, Save CSV for the rows shown, and the search among the decoders drawn. Choosing
// a row centres its start in the main diagram and frames its box; so do a double click, Return
// and Space.
#include <QWidget>

#include <cstddef>
#include <set>
#include <string>

class QComboBox;
class QModelIndex;
class QPushButton;
class QTableView;

namespace kvx::decode {

class AnnotationTable;
class DecodeSession;
class LatestWork;
class SearchBar;

class ResultsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit ResultsPanel(DecodeSession& session, QWidget* parent = nullptr);

  // Shows the session's results, searched among the decoders it draws.
  void ShowResults();
  // Lists the classes of the decoders run, keeping the one chosen where it is still there.
  void ShowClasses();
  // Fits the columns to what they show; the Text column takes the width the others leave.
  void FitColumns();
  // "66 annotations." or "6 of 66 annotations." for the rows shown.
  QString CountText() const;
  // Selects the table row of an annotation (an index into the results) without moving the
  // diagram.
  void ChooseRow(std::size_t annotation);
  // Steps to the next (forward) or previous search match.
  void StepSearch(bool forward);
  // Saves the rows the table shows as CSV, asking for a file name.
  void SaveTable();

 signals:
  // Something to tell the user in the window's status line.
  void Say(const QString& text);
  // The table shows the rows of the class chosen.
  void ClassChosen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FilterClasses();
  void CentreOnRow(const QModelIndex& index);
  // Centres the diagram on an annotation as Goto does, chooses its row and frames its box.
  void GoTo(std::size_t annotation);
  void SearchShown();

  DecodeSession& session_;
  QComboBox* classFilter_;
  QPushButton* save_;
  SearchBar* search_;
  QTableView* table_;
  AnnotationTable* model_;
  LatestWork* filter_;  // picks out the rows of the class chosen
  bool choosingFromDiagram_ = false;
};

}  // namespace kvx::decode
