/*
 * Lays out help text. Wrapped fills words greedily into lines no wider than the width, and
 * ListedEntries uses it to set each entry's text in a column after its name.
 */
#include "cli/help_layout.h"

#include <QStringList>

#include <algorithm>

namespace kvx {

namespace {

constexpr int kEntryIndent = 2;
constexpr int kMaxEntryNameWidth = 28;

}  // namespace

// A word joins the line while the line, a space and the word fit in width; a word longer than the
// width still gets a line of its own. firstIndent applies only to the first line of the whole
// text, not of each paragraph.
QString Wrapped(const QString& text, int width, int indent, int firstIndent) {
  if (firstIndent < 0) firstIndent = indent;
  QString result;
  bool firstLine = true;
  const QStringList paragraphs = text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
  for (const QString& paragraph : paragraphs) {
    if (!result.isEmpty()) result += QLatin1Char('\n');
    QString line;
    const auto flush = [&] {
      result += line + QLatin1Char('\n');
      line.clear();
      firstLine = false;
    };
    // simplified() folds single newlines and runs of spaces into one space, so only "\n\n" breaks
    // a paragraph.
    for (const QString& word : paragraph.simplified().split(QLatin1Char(' '))) {
      const int lineIndent = firstLine ? firstIndent : indent;
      if (line.isEmpty()) {
        line = QString(lineIndent, QLatin1Char(' ')) + word;
      } else if (line.size() + 1 + word.size() <= width) {
        line += QLatin1Char(' ') + word;
      } else {
        flush();
        line = QString(indent, QLatin1Char(' ')) + word;
      }
    }
    if (!line.isEmpty()) flush();
  }
  return result;
}

QString ListedEntries(const std::vector<std::pair<QString, QString>>& entries) {
  qsizetype nameWidth = 0;
  for (const auto& [name, text] : entries) nameWidth = std::max(nameWidth, name.size());
  nameWidth = std::min<qsizetype>(nameWidth, kMaxEntryNameWidth);
  // With a widest name of 10 characters, texts start at column 2 + 10 + 2 = 14.
  const int column = kEntryIndent + static_cast<int>(nameWidth) + 2;
  QString result;
  for (const auto& [name, text] : entries) {
    const QString tagged = QString(kEntryIndent, QLatin1Char(' ')) + name;
    QString body = Wrapped(text, kHelpWidth, column);
    // Every body line starts with column spaces; on the first one those spaces give way to the
    // name padded to the column, while a name wider than the cap goes on a line above.
    if (body.isEmpty())
      body = tagged + QLatin1Char('\n');
    else if (name.size() <= nameWidth)
      body.replace(0, column, tagged.leftJustified(column));
    else
      body.prepend(tagged + QLatin1Char('\n'));
    result += body;
  }
  return result;
}

}  // namespace kvx
