/*
 * Implements `firmware`, which takes exactly one of --output, --list and --install. It finds the
 * shipped firmware files in the folders that are placed relative to the program, then lists them,
 * copies the first one found to a file, or gives it, with the drive, the wait and the --force
 * flag, to InstallFirmware. All the command-line checks come before the search for firmware. When
 * writing to a file, the output path is checked before the firmware is read.
 */
#include "cli/firmware_command.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/firmware_install.h"
#include "cli/output_file.h"

namespace kvx::cli {

namespace {

// The firmware files Korvex ships, and the board each is for.
struct FirmwareKind {
  const char* FileName;
  const char* Board;
};
// FindFirmware walks this table in order, and RunFirmware uses the first file found, which with
// one entry is this one.
constexpr FirmwareKind kFirmware[] = {
    {"korvex-pico.uf2",
     "for the Raspberry Pi Pico (RP2040): USB, or the line on GPIO0 (TX) and GPIO1 (RX); channels "
     "1 to 8 on GPIO2 to GPIO9"},
};

// How long --install waits for a restarted Pico's drive: its restart takes a second, a desktop's
// mounting a few more.
constexpr int kDefaultDriveWaitSeconds = 30;
// A day in seconds, the largest --timeout accepted. At 86400 × 1000 = 86400000 milliseconds the
// conversion stays well within a long.
constexpr double kMaxDriveWaitSeconds = 24 * 60 * 60;

// Where the firmware is, relative to this program: installed (bin/ beside share/korvex/firmware)
// or in the build folder (bin/ beside firmware/). The installed place comes first.
std::vector<QString> FirmwareFolders() {
  const QString program = QCoreApplication::applicationDirPath();
  // cleanPath resolves the "..", so a program in /opt/k/bin gives /opt/k/share/korvex/firmware and
  // /opt/k/firmware.
  return {QDir::cleanPath(program + QStringLiteral("/../share/korvex/firmware")),
          QDir::cleanPath(program + QStringLiteral("/../firmware"))};
}

struct FoundFirmware {
  const FirmwareKind* Kind;
  QString Path;
};

// For each kind, the first folder that has its file as a regular file wins, so an installed file
// hides one in the build folder. A kind with no file is left out of the result.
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
  // A file that cannot be opened, a read error or an empty file all give no bytes.
  if (!in.is_open() || in.bad() || bytes.empty()) return std::nullopt;
  return bytes;
}

}  // namespace

int RunFirmware(const QStringList& arguments) {
  const QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                                  QStringLiteral("Write the firmware to FILE."),
                                  QStringLiteral("FILE")};
  const QCommandLineOption force{QStringLiteral("force"),
                                 QStringLiteral("Replace an existing FILE, or a file of the "
                                                "firmware's name on the drive.")};
  const QCommandLineOption list{QStringLiteral("list"),
                                QStringLiteral("List the firmware this installation has, the "
                                               "board each is for, and where it is.")};
  const QCommandLineOption install{QStringLiteral("install"),
                                   QStringLiteral("Flash a Pico: copy the firmware onto its boot "
                                                  "drive, DRIVE or the one mounted.")};
  const QCommandLineOption timeout{
      QStringLiteral("timeout"),
      QStringLiteral("With --install: how long to wait for the drive of a Korvex Pico asked to "
                     "restart into its boot loader (default %1).")
          .arg(kDefaultDriveWaitSeconds),
      QStringLiteral("SECONDS")};
  const CommandSyntax syntax{
      QStringLiteral("firmware"),
      QStringLiteral("-o FILE | --list | --install [DRIVE]"),
      QStringLiteral(
          "Writes the open firmware that makes a Raspberry Pi Pico an analyser for Korvex "
          "(korvex-pico.uf2), or flashes it. With it the Pico is an analyser on USB: plug it in "
          "and COM1 stands for it (see 'korvex-cli ports'); channels 1 to 8 are GPIO2 to GPIO9, "
          "3.3 V at most, with the circuit's ground on GND.\n\n"
          "--install copies the firmware onto a Pico's boot drive, DRIVE or the one mounted "
          "(known by its INFO_UF2.TXT naming the board RPI-RP2), flushes it, and says what comes "
          "next: the Pico writes it into its flash and restarts with it. Without a drive, a "
          "Korvex Pico on USB is asked to restart into its USB boot loader (the 1200 bit/s "
          "touch) and its drive is waited for; any other Pico needs its BOOTSEL button held "
          "while it is plugged in. What it does goes to standard error.\n\n"
          "The firmware also speaks on GPIO0 (TX) and GPIO1 (RX) to a 3.3 V USB-to-serial "
          "adapter (its RX to GPIO0, TX to GPIO1, GND to GND), for capture with --port set to "
          "the adapter's device."),
      Operands::AtMostOne,
      {{QStringLiteral("DRIVE"),
        QStringLiteral("With --install: the folder the Pico's boot drive is mounted on.")}},
      {output, force, list, install, timeout}};
  QCommandLineParser parser;
  if (const std::optional<int> done = ParseCommandLine(parser, syntax, arguments)) return *done;
  const bool listing = parser.isSet(list);
  const bool installing = parser.isSet(install);
  // Counts the modes given; none and more than one are two different usage errors.
  const int chosen = int(listing) + int(installing) + int(parser.isSet(output));
  if (chosen != 1)
    return UsageError(syntax.Name,
                      chosen == 0 ? QStringLiteral("--output FILE, --list or --install is "
                                                   "required")
                                  : QStringLiteral("give one of --output, --list and --install"));
  // --list writes nothing, so --force has nothing to replace with it.
  if (listing && parser.isSet(force))
    return UsageError(syntax.Name, QStringLiteral("--force goes with --output or --install"));
  if (!installing && parser.isSet(timeout))
    return UsageError(syntax.Name, QStringLiteral("--timeout goes with --install"));
  // A DRIVE operand is taken only with --install.
  if (!installing && !parser.positionalArguments().isEmpty())
    return UsageError(
        syntax.Name,
        QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().front()));
  std::chrono::milliseconds driveWait = std::chrono::seconds(kDefaultDriveWaitSeconds);
  if (parser.isSet(timeout)) {
    bool ok = false;
    // Must be a finite number of seconds above 0 and at most a day. It is rounded to milliseconds,
    // so "2.5" gives 2500 ms.
    const double seconds = parser.value(timeout).toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxDriveWaitSeconds)
      return UsageError(syntax.Name, BadValueText(QStringLiteral("--timeout"),
                                                  QStringLiteral("a number of seconds above 0"),
                                                  parser.value(timeout)));
    driveWait = std::chrono::milliseconds(std::lround(seconds * 1000.0));
  }

  const std::vector<FoundFirmware> found = FindFirmware();
  // The error names both folders that were searched, joined by " and ".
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

  // When installing, the output option is unset and this path is not used.
  const std::string path = parser.value(output).toStdString();
  if (!installing) {
    // The path is refused before the firmware is read, so a refusal costs no reading.
    if (const std::optional<int> refused = CheckOutputPath(syntax.Name, path, parser.isSet(force)))
      return *refused;
  }
  const std::optional<std::vector<std::uint8_t>> bytes = ReadWhole(found.front().Path);
  if (!bytes) return Fail(syntax.Name, QStringLiteral("cannot read %1").arg(found.front().Path));
  if (!installing) return WriteOutputFile(syntax.Name, path, *bytes, parser.isSet(force));
  const QStringList drive = parser.positionalArguments();
  // The drive goes over in the local 8-bit encoding. An empty string means that no DRIVE was
  // given, the case the help text describes as finding the mounted drive or restarting a Korvex
  // Pico into its boot loader.
  return InstallFirmware(
      syntax.Name, *bytes,
      {found.front().Kind->FileName,
       drive.isEmpty() ? std::string() : drive.front().toLocal8Bit().toStdString(), driveWait,
       parser.isSet(force)});
}

}  // namespace kvx::cli
