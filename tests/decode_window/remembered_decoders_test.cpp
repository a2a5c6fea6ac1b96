// The list of decoders remembered in the settings file: read in bounded time whatever the file
// holds, every entry that does not read shown with its reason and kept, the file untouched until
// the user changes the list; the file of earlier versions read while there is no other.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>

#include <string>

#include "app/app_info.h"
#include "decode_window/decode_fixture.h"
#include "decode_window/decode_session.h"

namespace kvx::decode {
namespace {

// Creates the file's folder, then writes the bytes over whatever the file held; each step is
// asserted, so a failed setup stops the test at that step.
void WriteFile(const QString& path, const std::string& bytes) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
            static_cast<qint64>(bytes.size()));
}

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries of the list's group as the file holds them, each its Stack value.
QStringList StacksIn(const QString& path) {
  // Opened by its path in INI form, so the file is read directly, apart from the settings the
  // window itself uses.
  QSettings settings(path, QSettings::IniFormat);
  QStringList stacks;
  // The count is the group's size key, so the result follows that key as the file holds it.
  const int count = settings.beginReadArray(QStringLiteral("DecodeWindow/Decoders"));
  for (int i = 0; i < count; ++i) {
    settings.setArrayIndex(i);
    stacks << settings.value(QStringLiteral("Stack")).toString();
  }
  settings.endArray();
  return stacks;
}

// The lines of the Decode window's list: the first column, then " | " and the second where the
// line has one of its own.
std::vector<std::string> Lines(DecodeFixture& d, DecodeWindow* w) {
  auto* entries = d.Child<QTreeWidget>(w, "DecoderEntries");
  std::vector<std::string> lines;
  for (int i = 0; i < entries->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = entries->topLevelItem(i);
    // A spanned line has a single text, as the notes for entries that did not read do; other lines
    // join both columns.
    lines.push_back((item->isFirstColumnSpanned()
                         ? item->text(0)
                         : item->text(0) + QStringLiteral(" | ") + item->text(1))
                        .toStdString());
  }
  return lines;
}

void RemoveLine(DecodeFixture& d, DecodeWindow* w, int line) {
  auto* entries = d.Child<QTreeWidget>(w, "DecoderEntries");
  // The line is made current first because Remove acts on the current line, as it would after a
  // user's click on it.
  entries->setCurrentItem(entries->topLevelItem(line));
  QTest::mouseClick(d.Child<QPushButton>(w, "RemoveButton"), Qt::LeftButton);
}

TEST(RememberedDecoders, WhatDoesNotReadIsShownWithWhyAndKeptUntilTheUserRemovesIt) {
  const QString file = KorvexSettingsFiles().Current;
  // At 100,000 characters this passes the 4096-character limit, so the note shows only its first
  // 4096.
  const std::string huge(100'000, 'u');
  // At 4,000 characters this is under the length limit, so it reaches the decoder lookup, and its
  // note cuts the name to 40 characters plus "...".
  const std::string longId(4'000, 'v');
  // The size key claims two billion entries but the file holds nine; reading must not depend on
  // that count. Entry 5 holds bytes that are not UTF-8, entry 6 is quoted so its commas stay
  // inside one value, and entry 7 is empty.
  WriteFile(file, "[DecodeWindow]\n"
                  "Decoders\\1\\Stack=uart:rx=ch1:baudrate=9600\n"
                  "Decoders\\2\\Stack=" + huge + ":rx=ch1\n"
                  "Decoders\\3\\Stack=uart:rx=ch99\n"
                  "Decoders\\4\\Stack=uart:rx=ch1:baudrate=fast\n"
                  "Decoders\\5\\Stack=uart:rx=ch1:format=\xff\xfe\n"
                  "Decoders\\6\\Stack=\"i2c:scl=ch1:sda=ch2,eeprom24xx,eeprom24xx\"\n"
                  "Decoders\\7\\Stack=\n"
                  "Decoders\\8\\Stack=nosuchdecoder:rx=ch1\n"
                  "Decoders\\9\\Stack=" + longId + "\n"
                  "Decoders\\size=2000000000\n");
  // Kept so the test can show that neither reading nor decoding rewrites the file.
  const QByteArray before = Bytes(file);

  DecodeFixture d(true);
  SignalComposer composer(0xFF);
  // One byte at 9600 baud, at 2e6 / 9600, about 208.3, per bit, so the one entry that reads has a
  // capture to decode.
  AppendUart(composer, 0, 2e6 / 9600, {0x41}, 40);
  Install(d.f, composer.Samples(), 0);
  DecodeWindow* w = d.OpenByShortcut();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->DecodersKnown());
  ASSERT_TRUE(d.WaitUntilDecoded(w))
      << d.Status(w).toStdString();
  // Of the nine entries only the first becomes a decoder; the other eight appear as notes only.
  ASSERT_EQ(w->Decoders().size(), 1u);
  // A prefix test, since the stack text carries further options after the baud rate.
  EXPECT_EQ(StackText(w->Decoders()[0]).rfind("uart:rx=ch1:baudrate=9600", 0), 0u);
  const std::vector<std::string> lines = Lines(d, w);
  const auto note = [](const std::string& text, const std::string& reason) {
    return text + " (not restored: " + reason + ")";
  };
  const std::vector<std::string> expected{
      "UART ch1 9600 8N1 | decoded",
      note(huge.substr(0, 4096), "its stack text is longer than 4096 characters"),
      note("uart:rx=ch99", "uart channel 'rx' must be one of ch1..ch8, not 'ch99'"),
      note("uart:rx=ch1:baudrate=fast", "uart option 'baudrate' must be an integer, not 'fast'"),
      note("uart:rx=ch1:format=\uFFFD\uFFFD", "its text is not UTF-8"),
      note("i2c:scl=ch1:sda=ch2,eeprom24xx,eeprom24xx",
           "a stack of 3 decoders, where the window takes two at most"),
      "not restored: its stack text is empty",
      note("nosuchdecoder:rx=ch1", "unknown decoder 'nosuchdecoder'"),
      note(longId, "unknown decoder '" + longId.substr(0, 40) + "...'"),
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  auto* entries = d.Child<QTreeWidget>(w, "DecoderEntries");
  entries->setCurrentItem(entries->topLevelItem(0));
  // Running the list again leaves it unchanged, so the file must still match its earlier bytes.
  w->Run();
  ASSERT_TRUE(d.WaitUntilDecoded(w)) << d.Status(w).toStdString();
  EXPECT_EQ(Bytes(file), before) << "nothing written while the list stays as it was";

  // Removed by the user, a line goes; every other stays in the file as it was.
  RemoveLine(d, w, 2);
  EXPECT_EQ(Lines(d, w).size(), expected.size() - 1);
  QStringList stacks = StacksIn(file);
  ASSERT_EQ(stacks.size(), 8);
  // The entry that read is written back in full, with the options it took by default after the
  // baud rate.
  EXPECT_TRUE(stacks[0].startsWith(QLatin1String("uart:rx=ch1:baudrate=9600:bit_order=lsb-first:")))
      << stacks[0].toStdString();
  // Entries that did not read go back exactly as they were read, the long one and the empty one
  // among them, which gives the "||" below.
  EXPECT_EQ(stacks[1].toStdString(), huge + ":rx=ch1");
  EXPECT_FALSE(stacks.contains(QStringLiteral("uart:rx=ch99")));
  EXPECT_EQ(stacks.mid(2).join(QLatin1Char('|')).toStdString(),
            "uart:rx=ch1:baudrate=fast|uart:rx=ch1:format=\uFFFD\uFFFD|"
            "i2c:scl=ch1:sda=ch2,eeprom24xx,eeprom24xx||nosuchdecoder:rx=ch1|" + longId);
  // Clears the remembered list so later tests start with none.
  RememberDecoders({});
}

TEST(RememberedDecoders, AFileTooLargeToReadIsNeitherReadNorWritten) {
  const QString file = KorvexSettingsFiles().Current;
  // 300,000 bytes of padding put the file past the 256 KiB limit, although its list is valid.
  WriteFile(file, "[DecodeWindow]\nDecoders\\1\\Stack=uart:rx=ch1\nDecoders\\size=1\n[Other]\nPadding=" +
                      std::string(300'000, 'x') + "\n");
  const QByteArray before = Bytes(file);
  DecodeFixture d(true);
  DecodeWindow* w = d.OpenByShortcut();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Decoders().empty());
  EXPECT_EQ(Lines(d, w), std::vector<std::string>{
                             file.toStdString() +
                             " (not restored: the settings file is larger than 256 KiB, so it is "
                             "not read, nor the list written to it)"});
  d.Choose(w, QStringLiteral("uart"));
  w->Add();
  EXPECT_EQ(w->Decoders().size(), 1u);
  // Adding a decoder changes the list, yet a file that was not read is not written either.
  EXPECT_EQ(Bytes(file), before);
  // Removed so later tests do not meet the oversized file.
  QFile::remove(file);
}

TEST(RememberedDecoders, TheEntriesPastTheLastOneReadAreKept) {
  const QString file = KorvexSettingsFiles().Current;
  std::string text = "[DecodeWindow]\n";
  // Six entries past the limit, each with a distinct baud rate from 1001 up, so their order can be
  // checked after writing.
  for (int i = 1; i <= kMaxRememberedDecoders + 6; ++i)
    text += "Decoders\\" + std::to_string(i) + "\\Stack=uart:rx=ch1:baudrate=" +
            std::to_string(1000 + i) + "\n";
  // The size key says 3, yet the entries read are those the file holds, up to the limit.
  WriteFile(file, text + "Decoders\\size=3\n");
  DecodeFixture d(true);
  DecodeWindow* w = d.OpenByShortcut();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Decoders().size(), static_cast<std::size_t>(kMaxRememberedDecoders))
      << "the entries the file holds, whatever its count says";
  EXPECT_EQ(Lines(d, w).back(), "6 more (not restored: the list holds 64 decoders at most)");
  d.Choose(w, QStringLiteral("uart"));
  w->Add();
  // With the list full, Add leaves it at the limit and says so in the status.
  EXPECT_EQ(w->Decoders().size(), static_cast<std::size_t>(kMaxRememberedDecoders));
  EXPECT_EQ(d.Status(w), QStringLiteral("The list holds 64 decoders at most."));

  auto* entries = d.Child<QTreeWidget>(w, "DecoderEntries");
  // Unchecking a line changes the list and writes it; the six entries past the limit, never read,
  // are written back after the others.
  entries->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  const QStringList stacks = StacksIn(file);
  ASSERT_EQ(stacks.size(), kMaxRememberedDecoders + 6);
  for (int i = 0; i < stacks.size(); ++i)
    EXPECT_TRUE(stacks[i].startsWith(QStringLiteral("uart:rx=ch1:baudrate=%1").arg(1001 + i)))
        << stacks[i].toStdString();
  RememberDecoders({});
}

// The program names its organisation, so that Qt keeps its settings in korvex/korvex.conf; the
// file of earlier versions, which named none, is read while that one does not exist, and left
// as it is.
TEST(RememberedDecoders, TheFileOfEarlierVersionsIsReadUntilTheProgramsOwnIsWritten) {
  // Restores the program's names when the test leaves this scope, even after a failed assertion.
  struct Names {
    QString Organization = QCoreApplication::organizationName();
    QString Application = QCoreApplication::applicationName();
    ~Names() {
      QCoreApplication::setOrganizationName(Organization);
      QCoreApplication::setApplicationName(Application);
    }
  } kept;
  QCoreApplication::setOrganizationName(QLatin1String(kOrganizationName));
  QCoreApplication::setApplicationName(QLatin1String(kProgramName));
  const SettingsFiles files = KorvexSettingsFiles();
  EXPECT_EQ(files.Current, QSettings().fileName());
  EXPECT_TRUE(files.Current.endsWith(QLatin1String("/korvex/korvex.conf")))
      << files.Current.toStdString();
  EXPECT_TRUE(files.Earlier.endsWith(QLatin1String("/Unknown Organization/korvex.conf")))
      << files.Earlier.toStdString();
  // With no current file, the start-up reads the earlier file.
  QFile::remove(files.Current);
  WriteFile(files.Earlier, "[DecodeWindow]\nDecoders\\1\\Stack=uart:rx=ch2\nDecoders\\size=1\n");
  const QByteArray earlier = Bytes(files.Earlier);
  {
    DecodeFixture d(true);
    DecodeWindow* w = d.OpenByShortcut();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Decoders().size(), 1u);
    // Channel ch2 reads as index 1, one less than its number.
    EXPECT_EQ(w->Decoders()[0].Decoder.Channels, (std::map<std::string, int>{{"rx", 1}}));
    // Reading the earlier file does not create the current one.
    EXPECT_FALSE(QFileInfo::exists(files.Current));
    // Unchecking writes the list, into the current file only, before the fixture goes at the end
    // of this scope.
    d.Child<QTreeWidget>(w, "DecoderEntries")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  }
  EXPECT_EQ(StacksIn(files.Current).size(), 1);
  EXPECT_EQ(Bytes(files.Earlier), earlier);
  // The earlier file now holds an empty list, so a decoder found at the next start can only come
  // from the current file.
  WriteFile(files.Earlier, "[DecodeWindow]\nDecoders\\size=0\n");
  DecodeFixture again(true);
  DecodeWindow* w = again.OpenByShortcut();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->Decoders().size(), 1u) << "read from the program's own file now";
  // The unchecked state was written with the entry and read back.
  EXPECT_FALSE(w->Decoders()[0].Shown);
  RememberDecoders({});
  QFile::remove(files.Earlier);
}

}  // namespace
}  // namespace kvx::decode
