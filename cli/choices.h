#pragma once
// The values of an option that names something (a format, a frequency, a trigger mode, a port):
// matched without regard to case, so that PNG, png and Png are one, and listed the same way in
// the help and in error lines.
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string_view>

namespace kvx::cli {

class Choices {
 public:
  explicit Choices(QStringList names) : names_(std::move(names)) {}
  // From a table of names such as kFrequencyNames.
  template <typename Name, std::size_t N>
  static Choices Of(const Name (&names)[N]) {
    QStringList list;
    for (const Name& name : names) list << Text(name);
    return Choices(list);
  }
  static QString Text(const char* name) { return QString::fromUtf8(name); }
  static QString Text(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  }

  // The index of the name that `value` spells, ignoring case.
  std::optional<qsizetype> Find(const QString& value) const;
  const QString& Name(qsizetype index) const { return names_.at(index); }
  const QStringList& Names() const { return names_; }
  // "vcd|csv|png", the value name an option shows in the help.
  QString ValueName() const { return names_.join(QLatin1Char('|')); }
  // "vcd, csv or png", for sentences.
  QString Listed() const;

 private:
  QStringList names_;
};

}  // namespace kvx::cli
