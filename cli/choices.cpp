/*
 * Finds an option's value among the names, ignoring case, and lists the names for sentences.
 */
#include "cli/choices.h"

namespace kvx::cli {

std::optional<qsizetype> Choices::Find(const QString& value) const {
  for (qsizetype i = 0; i < names_.size(); ++i)
    if (value.compare(names_.at(i), Qt::CaseInsensitive) == 0) return i;
  return std::nullopt;
}

QString Choices::Listed() const {
  // No names gives an empty string, and one name is given alone.
  if (names_.size() < 2) return names_.join(QString());
  return names_.mid(0, names_.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
         names_.last();
}

}  // namespace kvx::cli
