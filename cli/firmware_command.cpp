#include "cli/firmware_command.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/output_file.h"

namespace kvx::cli {

namespace {

// The firmware files Korvex ships, and the board each is for.
struct FirmwareKind {
  const char* FileName;
  const char* Board;
};
constexpr FirmwareKind kFirmware[] = {
    {"korvex-pico.uf2",
     "for the Raspberry Pi Pico (RP2040): the line on GPIO0 (TX) and GPIO1 (RX), channels 1 to 8 "
     "on GPIO2 to GPIO9"},
};

// Where the firmware is, relative to this program: installed (bin/ beside share/korvex/firmware)
// or in the build folder (bin/ beside firmware/). The installed place comes first.
std::vector<QString> FirmwareFolders() {
  const QString program = QCoreApplication::applicationDirPath();
  return {QDir::cleanPath(program + QStringLiteral("/../share/korvex/firmware")),
          QDir::cleanPath(program + QStringLiteral("/../firmware"))};
}

struct FoundFirmware {
  const FirmwareKind* Kind;
  QString Path;
};

std::vector<FoundFirmware> FindFirmware() {
  std::vector<FoundFirmware> found;
  for (const FirmwareKind& kind : kFirmware) {
    for (const QString& folder : FirmwareFolders()) {
      const QFileInfo file(folder + QLatin1Char('/') + QLatin1String(kind.FileName));
      if (file.isFile()) {
        found.push_back({&kind, file.absoluteFilePath()});
        break;
      }
    }
  }
  return found;
}

std::optional<std::vector<std::uint8_t>> ReadWhole(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (!in.is_open() || in.bad() || bytes.empty()) return std::nullopt;
  return bytes;
}

}  // namespace

int RunFirmware(const QStringList& arguments) {
  const QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                                  QStringLiteral("Write the firmware to FILE."),
                                  QStringLiteral("FILE")};
  const QCommandLineOption force{QStringLiteral("force"),
                                 QStringLiteral("Replace an existing FILE.")};
  const QCommandLineOption list{QStringLiteral("list"),
                                QStringLiteral("List the firmware this installation has, the "
                                               "board each is for, and where it is.")};
  const CommandSyntax syntax{
      QStringLiteral("firmware"),
      QStringLiteral("-o FILE | --list"),
      QStringLiteral(
          "Writes the open firmware that makes a Raspberry Pi Pico an analyser for Korvex "
          "(korvex-pico.uf2). To flash it, hold the Pico's BOOTSEL button while plugging it in "
          "and copy the file onto the drive that appears. Wire a 3.3 V USB-to-serial adapter's "
          "RX to GPIO0 (the Pico's TX), its TX to GPIO1 and its GND to GND, the channels 1 to 8 "
          "to GPIO2 to GPIO9, and capture with --port set to the adapter's device."),
      Operands::None,
      {},
      {output, force, list}};
  QCommandLineParser parser;
  if (const std::optional<int> done = ParseCommandLine(parser, syntax, arguments)) return *done;
  const bool listing = parser.isSet(list);
  if (listing == parser.isSet(output))
    return UsageError(syntax.Name, listing ? QStringLiteral("give either --output or --list")
                                           : QStringLiteral("--output FILE or --list is required"));
  if (listing && parser.isSet(force))
    return UsageError(syntax.Name, QStringLiteral("--force goes with --output"));

  const std::vector<FoundFirmware> found = FindFirmware();
  if (found.empty()) {
    QStringList folders;
    for (const QString& folder : FirmwareFolders()) folders << folder;
    return Fail(syntax.Name, QStringLiteral("no firmware installed (looked in %1)")
                                 .arg(folders.join(QStringLiteral(" and "))));
  }
  if (listing) {
    // An empty line between the entries, none after the last.
    QStringList entries;
    for (const FoundFirmware& firmware : found)
      entries << QLatin1String(firmware.Kind->FileName) + QStringLiteral("  ") + firmware.Path +
                     QLatin1Char('\n') + Wrapped(QLatin1String(firmware.Kind->Board), 79, 2);
    const QString text = entries.join(QLatin1Char('\n'));
    return WriteStandardOutput(syntax.Name, text.toStdString());
  }

  const std::string path = parser.value(output).toStdString();
  if (const std::optional<int> refused = CheckOutputPath(syntax.Name, path, parser.isSet(force)))
    return *refused;
  const std::optional<std::vector<std::uint8_t>> bytes = ReadWhole(found.front().Path);
  if (!bytes) return Fail(syntax.Name, QStringLiteral("cannot read %1").arg(found.front().Path));
  return WriteOutputFile(syntax.Name, path, *bytes, parser.isSet(force));
}

}  // namespace kvx::cli
