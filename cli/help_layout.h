#pragma once
// How korvex-cli lays out its help, and korvex its own: words wrapped to the width of a
// terminal, and entries (commands, options, keys) as a name with its text in a column beside it.
#include <QString>

#include <utility>
#include <vector>

namespace kvx {

// The longest line of a help: one less than a terminal of 80 columns holds.
inline constexpr int kHelpWidth = 79;

// Words wrapped to lines of at most `width` characters, each line starting with `indent` spaces
// (the first with `firstIndent`); paragraphs separated by "\n\n" stay apart.
QString Wrapped(const QString& text, int width, int indent = 0, int firstIndent = -1);
// "  name      text..." lines: names in a column as wide as the widest (at most 28 characters),
// the texts wrapped beside them; a longer name gets a line of its own.
QString ListedEntries(const std::vector<std::pair<QString, QString>>& entries);

}  // namespace kvx
