/*
 * Keeps the Decode window's decoder list in an INI settings file across runs.
 * ReadRememberedDecoders picks the file to read and gathers each numbered entry's raw keys without
 * parsing them. RestoreDecoders then parses each entry's stack text against the library's decoders
 * through `find`, splitting the entries into runnable DecoderEntry values and UnrestoredEntry
 * lines that carry a reason. RememberDecoders writes the restored decoders first, then the kept
 * keys of each unrestored line, then the entries past the read limit, copied again from the source
 * file. Reading and writing both leave alone any file larger than kMaxSettingsBytes.
 */
#include "decode_window/remembered_decoders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

#include "decode/stack_text.h"

namespace kvx::decode {

namespace {

// Entries are the numbered subgroups of this group, written by QSettings::beginWriteArray as 1, 2,
// … with a "size" key beside them.
constexpr const char* kGroup = "DecodeWindow/Decoders";
// Where Qt kept the settings of a program that named no organisation.
constexpr const char* kEarlierOrganization = "Unknown Organization";

// A file that does not exist is not too large, so a first write to a new settings file goes ahead.
bool TooLarge(const QString& file) {
  const QFileInfo info(file);
  return info.exists() && info.size() > kMaxSettingsBytes;
}

QString StackTextOf(const RememberedKeys& keys) {
  const QVariant stack = keys.value(QStringLiteral("Stack"));
  // Written by hand without quotes, a text with commas reads as a list.
  return stack.typeId() == QMetaType::QStringList ? stack.toStringList().join(QLatin1Char(','))
                                                  : stack.toString();
}

// A missing key gives an invalid QVariant, whose string list is empty, so an entry without Rows
// gets no ids.
std::vector<std::string> Ids(const QVariant& list) {
  std::vector<std::string> ids;
  for (const QString& id : list.toStringList()) ids.push_back(id.toStdString());
  return ids;
}

// Why an entry does not restore; nothing when it does, into `entry`.
QString Restore(const RememberedKeys& keys,
                const std::function<const DecoderInfo*(const std::string&)>& find,
                DecoderEntry& entry) {
  // The cheap bounds come first, so a text that is empty, over 4096 characters or holding U+FFFD
  // from a failed decode is refused before ParseStack sees it.
  const QString text = StackTextOf(keys);
  if (text.trimmed().isEmpty()) return QStringLiteral("its stack text is empty");
  if (text.size() > kMaxStackText)
    return QStringLiteral("its stack text is longer than %1 characters").arg(kMaxStackText);
  if (text.contains(QChar::ReplacementCharacter)) return QStringLiteral("its text is not UTF-8");
  DecodeRequest request;
  std::vector<StackInfo> decoders;
  if (const std::optional<DecodeError> error =
          ParseStack(text.toStdString(), request, decoders, find))
    return QString::fromStdString(error->Message);
  // An entry holds one decoder and at most one upper decoder, so a parsed stack of three or more
  // is refused.
  const DecoderStack& stack = request.Stacks.front();
  if (stack.size() > 2)
    return QStringLiteral("a stack of %1 decoders, where the window takes two at most")
        .arg(stack.size());
  if (const std::optional<DecodeError> error = CheckRequest(request, decoders))
    return QString::fromStdString(error->Message);
  // Each option at its default where the text gives none, as the Decode window's form shows it.
  for (std::size_t k = 0; k < stack.size(); ++k)
    for (const DecoderOption& option : decoders.front()[k].Options)
      request.Stacks.front()[k].Options.try_emplace(option.Id, option.Default);
  // `stack` refers to request.Stacks.front(), so the defaults filled in just above are part of
  // what is copied into the entry.
  entry.Decoder = stack.front();
  if (stack.size() == 2) entry.Upper = stack.back();
  // An entry with no Shown key is drawn.
  entry.Shown = keys.value(QStringLiteral("Shown"), true).toBool();
  entry.Rows = Ids(keys.value(QStringLiteral("Rows")));
  entry.UpperRows = Ids(keys.value(QStringLiteral("UpperRows")));
  // An empty reason tells RestoreDecoders that the entry restored.
  return {};
}

// Writes the same four keys that Restore reads, with the stack text rebuilt by StackText, so a
// restored entry reads back the same way.
RememberedKeys KeysOf(const DecoderEntry& entry) {
  const auto list = [](const std::vector<std::string>& ids) {
    QStringList texts;
    for (const std::string& id : ids) texts << QString::fromStdString(id);
    return texts;
  };
  return {{QStringLiteral("Stack"), QString::fromStdString(StackText(entry))},
          {QStringLiteral("Shown"), entry.Shown},
          {QStringLiteral("Rows"), list(entry.Rows)},
          {QStringLiteral("UpperRows"), list(entry.UpperRows)}};
}

// The entries the file holds, by their numbers in order, whatever its count says.
std::vector<QString> EntryGroups(QSettings& settings) {
  // Non-numeric children are skipped. Sorting the (number, name) pairs orders "10" after "9",
  // which a text sort would not.
  std::vector<std::pair<int, QString>> numbered;
  settings.beginGroup(QLatin1String(kGroup));
  for (const QString& group : settings.childGroups()) {
    bool number = false;
    const int index = group.toInt(&number);
    if (number) numbered.emplace_back(index, group);
  }
  settings.endGroup();
  std::ranges::sort(numbered);
  std::vector<QString> groups;
  for (auto& [index, group] : numbered) groups.push_back(std::move(group));
  return groups;
}

// Copies every key of the group, including keys this code never reads, so an entry written back
// from these keys keeps them.
RememberedKeys KeysIn(QSettings& settings, const QString& group) {
  settings.beginGroup(QLatin1String(kGroup) + QLatin1Char('/') + group);
  RememberedKeys keys;
  for (const QString& key : settings.childKeys()) keys.insert(key, settings.value(key));
  settings.endGroup();
  return keys;
}

}  // namespace

// Current uses the application's organisation name, or the earlier one when none is set. With no
// name set, both paths name the same file.
SettingsFiles KorvexSettingsFiles() {
  // Qt tells where it keeps a user's settings only through a settings object, which reads its
  // file as it is made; one of a name no file has tells the folder without reading any.
  const QString probe = QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                  QStringLiteral("korvex-settings-folder"), QStringLiteral("none"))
                            .fileName();
  // If the probe were folder/korvex-settings-folder/none.conf, the first path() drops the file
  // name and the second drops the made-up organisation folder, leaving folder.
  const QDir folder = QFileInfo(QFileInfo(probe).path()).path();
  const QString application = QCoreApplication::applicationName() + QLatin1String(".conf");
  const QString organization = QCoreApplication::organizationName();
  return {folder.filePath(
              (organization.isEmpty() ? QLatin1String(kEarlierOrganization) : organization) +
              QLatin1Char('/') + application),
          folder.filePath(QLatin1String(kEarlierOrganization) + QLatin1Char('/') + application)};
}

RememberedList ReadRememberedDecoders() {
  const SettingsFiles files = KorvexSettingsFiles();
  RememberedList list;
  // Current wins whenever it exists. Earlier is read only when Current does not exist.
  for (const QString& file : {files.Current, files.Earlier})
    if (list.Source.isEmpty() && QFileInfo::exists(file)) list.Source = file;
  if (list.Source.isEmpty()) return list;
  // The whole file becomes one line with no kept keys and no Beyond count. RememberDecoders also
  // refuses to write to an oversized Current file, which is what the added clause tells the user.
  if (TooLarge(list.Source)) {
    list.Unrestored.push_back(
        {list.Source,
         QStringLiteral("the settings file is larger than %1 KiB, so it is not read%2")
             .arg(kMaxSettingsBytes / 1024)
             .arg(list.Source == files.Current ? QStringLiteral(", nor the list written to it")
                                               : QString()),
         {},
         0});
    return list;
  }
  // IniFormat is forced, so the path is read as INI whatever the platform's native format is.
  QSettings settings(list.Source, QSettings::IniFormat);
  const std::vector<QString> groups = EntryGroups(settings);
  for (std::size_t i = 0; i < groups.size() && i < kMaxRememberedDecoders; ++i)
    list.Entries.push_back(KeysIn(settings, groups[i]));
  // With 70 numbered groups, 64 are read and one line "6 more" with Beyond 6 stands for the rest.
  // Their keys are not held here; RememberDecoders reads them again from Source.
  if (const auto beyond = static_cast<int>(groups.size()) - kMaxRememberedDecoders; beyond > 0)
    list.Unrestored.push_back(
        {QStringLiteral("%1 more").arg(beyond),
         QStringLiteral("the list holds %1 decoders at most").arg(kMaxRememberedDecoders),
         {},
         beyond});
  return list;
}

RestoredList RestoreDecoders(const std::vector<RememberedKeys>& entries,
                             const std::function<const DecoderInfo*(const std::string&)>& find) {
  RestoredList restored;
  // Each entry is restored on its own, and both outputs keep the file's order.
  for (const RememberedKeys& keys : entries) {
    DecoderEntry entry;
    const QString why = Restore(keys, find, entry);
    if (why.isEmpty())
      restored.Decoders.push_back(std::move(entry));
    else
      restored.Unrestored.push_back({StackTextOf(keys).left(kMaxStackText), why, keys, 0});
  }
  return restored;
}

void RememberDecoders(const std::vector<DecoderEntry>& decoders,
                      const std::vector<UnrestoredEntry>& unrestored, const QString& source) {
  // The list is always written to Current, even when it was read from Earlier, so the earlier file
  // is never written.
  const QString file = KorvexSettingsFiles().Current;
  if (TooLarge(file)) return;
  std::vector<RememberedKeys> entries;
  for (const DecoderEntry& entry : decoders) entries.push_back(KeysOf(entry));
  // An overflow line stands for entries that are not in memory. They are read again from `source`,
  // and are dropped when there is no source or it is too large.
  for (const UnrestoredEntry& line : unrestored) {
    if (!line.Kept.isEmpty()) entries.push_back(line.Kept);
    if (line.Beyond > 0 && !source.isEmpty() && !TooLarge(source)) {
      QSettings from(source, QSettings::IniFormat);
      const std::vector<QString> groups = EntryGroups(from);
      // This starts at the same cutoff ReadRememberedDecoders used, so no entry is written twice.
      // `from` is gone before the file is opened for writing below.
      for (std::size_t i = kMaxRememberedDecoders; i < groups.size(); ++i)
        entries.push_back(KeysIn(from, groups[i]));
    }
  }
  QSettings settings(file, QSettings::IniFormat);
  // The old group is removed first, so numbered groups from a longer earlier list do not outlive
  // the new count.
  settings.remove(QLatin1String(kGroup));
  settings.beginWriteArray(QLatin1String(kGroup), static_cast<int>(entries.size()));
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    settings.setArrayIndex(i);
    const RememberedKeys& keys = entries[static_cast<std::size_t>(i)];
    for (auto key = keys.begin(); key != keys.end(); ++key)
      settings.setValue(key.key(), key.value());
  }
  settings.endArray();
}

}  // namespace kvx::decode
