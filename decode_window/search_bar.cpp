#include "decode_window/search_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "decode/annotation_search.h"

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
      next_(new QPushButton(QStringLiteral("&Next"))) {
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
  field_->installEventFilter(this);
  connect(field_, &QLineEdit::textChanged, this, &SearchBar::Find);
  connect(previous_, &QPushButton::clicked, this, [this] { Step(false); });
  connect(next_, &QPushButton::clicked, this, [this] { Step(true); });
  Find();
}

void SearchBar::SetResults(std::shared_ptr<const AnnotationStore> results,
                           std::set<std::string> shown) {
  results_ = std::move(results);
  shown_ = std::move(shown);
  Find();
}

std::vector<std::uint32_t> SearchBar::ShownMatches(const SearchQuery& query) const {
  if (results_ == nullptr) return {};
  std::vector<std::uint32_t> matches = FindMatches(*results_, query);
  std::erase_if(matches, [this](std::uint32_t i) {
    return !shown_.contains(std::string(results_->Decoder(i)));
  });
  return matches;
}

void SearchBar::Find() {
  matches_.clear();
  visited_.reset();
  const std::optional<SearchQuery> query = ParseSearch(field_->text().toStdString());
  if (query) matches_ = ShownMatches(*query);
  QString count = field_->text().isEmpty() ? QString()
                  : matches_.size() == 1   ? QStringLiteral("1 match")
                                           : QStringLiteral("%1 matches").arg(matches_.size());
  // A lone letter found in no text may have been meant as the byte: say what that finds.
  if (query && !query->Byte && query->Text.size() == 1 && matches_.empty()) {
    const QString letter = field_->text().trimmed();
    const std::size_t bytes =
        ShownMatches({static_cast<std::uint8_t>(letter.front().toLatin1()), {}}).size();
    if (bytes > 0) count += QStringLiteral(" ('%1' finds %2)").arg(letter).arg(bytes);
  }
  count_->setText(count);
  previous_->setEnabled(!matches_.empty());
  next_->setEnabled(!matches_.empty());
  emit MatchesChanged();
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
  visited_ = matches_[step->Match];
  go_(*visited_);
  visitedMiddle_ = middleSample_();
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
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kvx::decode
