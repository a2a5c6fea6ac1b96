#include "decode_window/remembered_decoders.h"

#include <QSettings>

#include "decode/stack_text.h"

namespace kvx::decode {

namespace {

constexpr const char* kGroup = "DecodeWindow/Decoders";

}  // namespace

void RememberDecoders(const std::vector<DecoderEntry>& entries) {
  QSettings settings;
  settings.remove(QLatin1String(kGroup));
  settings.beginWriteArray(QLatin1String(kGroup), static_cast<int>(entries.size()));
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    settings.setArrayIndex(i);
    const DecoderEntry& entry = entries[static_cast<std::size_t>(i)];
    settings.setValue(QStringLiteral("Stack"), QString::fromStdString(StackText(entry)));
    settings.setValue(QStringLiteral("Shown"), entry.Shown);
    const auto list = [](const std::vector<std::string>& ids) {
      QStringList texts;
      for (const std::string& id : ids) texts << QString::fromStdString(id);
      return texts;
    };
    settings.setValue(QStringLiteral("Rows"), list(entry.Rows));
    settings.setValue(QStringLiteral("UpperRows"), list(entry.UpperRows));
  }
  settings.endArray();
}

bool HasRememberedDecoders() {
  QSettings settings;
  const int count = settings.beginReadArray(QLatin1String(kGroup));
  settings.endArray();
  return count > 0;
}

std::vector<DecoderEntry> RememberedDecoders() {
  QSettings settings;
  std::vector<DecoderEntry> entries;
  const int count = settings.beginReadArray(QLatin1String(kGroup));
  for (int i = 0; i < count; ++i) {
    settings.setArrayIndex(i);
    DecodeRequest request;
    std::vector<StackInfo> decoders;
    const std::string text = settings.value(QStringLiteral("Stack")).toString().toStdString();
    if (ParseStack(text, request, decoders) || request.Stacks.size() != 1 ||
        request.Stacks.front().empty() || request.Stacks.front().size() > 2)
      continue;
    DecoderEntry entry;
    entry.Decoder = request.Stacks.front().front();
    if (request.Stacks.front().size() == 2) entry.Upper = request.Stacks.front().back();
    entry.Shown = settings.value(QStringLiteral("Shown"), true).toBool();
    for (const QString& id : settings.value(QStringLiteral("Rows")).toStringList())
      entry.Rows.push_back(id.toStdString());
    for (const QString& id : settings.value(QStringLiteral("UpperRows")).toStringList())
      entry.UpperRows.push_back(id.toStdString());
    entries.push_back(std::move(entry));
  }
  settings.endArray();
  return entries;
}

}  // namespace kvx::decode
