/*
 * Keeps a find field in step with the annotations of the drawn decoders. Every edit reruns the
 * search through a LatestWork, and its result replaces the match list, the count label and the
 * buttons' states, then emits MatchesChanged. Step walks that list from the middle of the view
 * through the three callbacks given at construction: middleSample reads the view, go moves it to
 * an annotation index, and say reports where it landed. SetResults swaps what is searched and
 * reruns the search. Until that result arrives the match list is empty, so a step in between does
 * nothing.
 */
#include "decode_window/search_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "decode/annotation_search.h"
#include "decode_window/latest_work.h"

namespace kvx::decode {

SearchBar::SearchBar(std::function<std::uint64_t()> middleSample,
                     std::function<void(std::size_t)> go, std::function<void(const QString&)> say,
                     QWidget* parent)
    : QWidget(parent),
      middleSample_(std::move(middleSample)),
      go_(std::move(go)),
      say_(std::move(say)),
      field_(new QLineEdit),
      count_(new QLabel),
      previous_(new QPushButton(QStringLiteral("&Previous"))),
      next_(new QPushButton(QStringLiteral("&Next"))),
      find_(new LatestWork(this)) {
  field_->setObjectName(QStringLiteral("SearchField"));
  count_->setObjectName(QStringLiteral("SearchCount"));
  previous_->setObjectName(QStringLiteral("SearchPrevious"));
  next_->setObjectName(QStringLiteral("SearchNext"));
  field_->setPlaceholderText(QStringLiteral("Find in the drawn decoders: text, 0x41, 65 or 'A'"));
  // Named by its label, as a screen reader announces it.
  field_->setAccessibleName(QStringLiteral("Find"));
  field_->setClearButtonEnabled(true);
  field_->setToolTip(QStringLiteral(
      "Return: next match after the middle of the diagram, Shift+Return: the one before (F3 and "
      "Shift+F3 in the main window)"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(QStringLiteral("Find:")));
  layout->addWidget(field_, 1);
  layout->addWidget(count_);
  layout->addWidget(previous_);
  layout->addWidget(next_);
  // The filter lets Return and Enter in the field step through the matches instead of reaching the
  // field.
  field_->installEventFilter(this);
  connect(field_, &QLineEdit::textChanged, this, &SearchBar::Find);
  connect(previous_, &QPushButton::clicked, this, [this] { Step(false); });
  connect(next_, &QPushButton::clicked, this, [this] { Step(true); });
  // No results are set yet, so this first search gives no matches, leaving both buttons disabled
  // and the label empty or at zero.
  Find();
}

void SearchBar::SetResults(std::shared_ptr<const AnnotationStore> results,
                           std::set<std::string> shown) {
  results_ = std::move(results);
  shown_ = std::move(shown);
  // The matches found were among other results: none until these are searched.
  matches_.clear();
  // Both buttons stay off while the new search runs, matching the emptied list.
  previous_->setEnabled(false);
  next_->setEnabled(false);
  Find();
}

namespace {

// The matches of a query among the annotations of the decoders drawn.
std::vector<std::uint32_t> ShownMatches(const AnnotationStore& results,
                                        const std::set<std::string>& shown,
                                        const SearchQuery& query) {
  std::vector<std::uint32_t> matches = FindMatches(results, query);
  // Keeps only annotations whose decoder instance name is in shown, so a decoder that is not drawn
  // adds no match even though FindMatches searched the whole store.
  std::erase_if(matches,
                [&](std::uint32_t i) { return !shown.contains(std::string(results.Decoder(i))); });
  return matches;
}

}  // namespace

void SearchBar::Find() {
  // The list is about to be replaced, so the next step no longer continues from the last visited
  // match and starts from the middle of the view instead.
  visited_.reset();
  const QString typed = field_->text();
  const std::optional<SearchQuery> query = ParseSearch(typed.toStdString());
  // A lone letter found in no text may have been meant as the byte: what that finds is told.
  struct Found {
    std::vector<std::uint32_t> Matches;
    std::size_t AsByte = 0;
  };
  // The work runs off the window's thread, so it gets its own copies. This shared_ptr keeps the
  // store alive if SetResults replaces results_ meanwhile, and shown is copied into the lambda.
  const std::shared_ptr<const AnnotationStore> results = results_;
  find_->Run<Found>(
      query && results != nullptr ? results->Size() : 0,
      [query, results, shown = shown_, letter = typed.trimmed()] {
        Found found;
        if (!query || results == nullptr) return found;
        found.Matches = ShownMatches(*results, shown, *query);
        // Example: typing A when no annotation text is A gives no text match. The letter's Latin-1
        // code is then searched as a byte, and if four annotations hold it the label reads "0
        // matches ('A' finds 4)".
        if (!query->Byte && query->Text.size() == 1 && found.Matches.empty())
          found.AsByte = ShownMatches(*results, shown,
                                      {static_cast<std::uint8_t>(letter.front().toLatin1()), {}})
                             .size();
        return found;
      },
      [this, typed](Found found) {
        // Runs back on the window's thread with the finished result, replacing the list that Step
        // walks.
        matches_ = std::move(found.Matches);
        QString count = typed.isEmpty()        ? QString()
                        : matches_.size() == 1 ? QStringLiteral("1 match")
                                               : QStringLiteral("%1 matches").arg(matches_.size());
        if (found.AsByte > 0)
          count += QStringLiteral(" ('%1' finds %2)").arg(typed.trimmed()).arg(found.AsByte);
        count_->setText(count);
        previous_->setEnabled(!matches_.empty());
        next_->setEnabled(!matches_.empty());
        emit MatchesChanged();
      });
}

bool SearchBar::Step(bool forward) {
  if (matches_.empty() || results_ == nullptr) return false;
  // While the view stays where the last step put it, the next step goes on from that match
  // itself: its centred start need not fall on the exact middle sample.
  const std::uint64_t middle = middleSample_();
  const std::uint64_t from =
      visited_ && middle == visitedMiddle_ ? results_->Start(*visited_) : middle;
  const std::optional<decode::Step> step = NextMatch(*results_, matches_, from, forward);
  if (!step) return false;
  // visited_ holds the annotation index, not the position in matches_, which is what
  // results_->Start expects.
  visited_ = matches_[step->Match];
  go_(*visited_);
  // Read after go_ has moved the view, so it records the middle that the next step compares
  // against.
  visitedMiddle_ = middleSample_();
  // Match is a position in matches_, shown 1-based: the third of seven reads "Match 3 of 7.".
  const QString where = QStringLiteral("Match %1 of %2.").arg(step->Match + 1).arg(matches_.size());
  say_(step->Wrapped ? where + (forward ? QStringLiteral(" Search wrapped to the first match.")
                                        : QStringLiteral(" Search wrapped to the last match."))
                     : where);
  return true;
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Step(!(key->modifiers() & Qt::ShiftModifier));
      // Consuming the key keeps the field from handling Return itself; Shift selects the match
      // before.
      return true;
    }
  }
  // Other events and other watched objects go to the base filter.
  return QWidget::eventFilter(watched, event);
}

}  // namespace kvx::decode
