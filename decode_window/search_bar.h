#pragma once
// The search field of the Decode window: finds, among the annotations of the decoders drawn on
// the diagram, a text or a byte value (0x41, 65, 'A'), tells the number of matches, and steps
// to the next or previous match from the middle of the view (Return and Shift+Return in the
// field, F3 and Shift+F3 in the main window and the Decode window), wrapping at the ends.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "decode/annotation_search.h"
#include "decode/annotation_store.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvx::decode {

class LatestWork;

class SearchBar : public QWidget {
  Q_OBJECT
 public:
  // `middleSample` tells the sample in the middle of the view; `go` brings a match into view
  // (an index into the results); `say` puts a note in the window's status line.
  SearchBar(std::function<std::uint64_t()> middleSample, std::function<void(std::size_t)> go,
            std::function<void(const QString&)> say, QWidget* parent = nullptr);

  // What is searched: the results, and the instance names of the decoders that are drawn.
  void SetResults(std::shared_ptr<const AnnotationStore> results, std::set<std::string> shown);

  // Steps to the next (forward) or previous match; false when there is none.
  bool Step(bool forward);
  const std::vector<std::uint32_t>& Matches() const { return matches_; }

 signals:
  void MatchesChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Finds the matches anew, off the window's thread among many annotations.
  void Find();

  std::function<std::uint64_t()> middleSample_;
  std::function<void(std::size_t)> go_;
  std::function<void(const QString&)> say_;
  std::shared_ptr<const AnnotationStore> results_;
  std::set<std::string> shown_;
  std::vector<std::uint32_t> matches_;
  std::optional<std::size_t> visited_;  // the match the last step went to
  std::uint64_t visitedMiddle_ = 0;     // the middle of the view it left
  QLineEdit* field_;
  QLabel* count_;
  QPushButton* previous_;
  QPushButton* next_;
  LatestWork* find_;
};

}  // namespace kvx::decode
