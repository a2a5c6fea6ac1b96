/*
 * Copies a firmware image onto a Pico's boot drive and returns the exit status. InstallFirmware
 * uses the drive given in FirmwareInstall once IsPicoBootDrive accepts it. With no drive given,
 * FindOrAwaitBootDrive takes the one mounted boot drive, or asks the single Korvex Pico on USB to
 * restart into its boot loader and polls until its drive appears or DriveWait runs out. Each
 * failure on that path prints one line through Fail and yields an empty drive, which
 * InstallFirmware turns into kExitFailure. The bytes then go through WriteOutputFile, which
 * replaces an existing file only with Force.
 */
#include "cli/firmware_install.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "cli/boot_drive.h"
#include "cli/command_line.h"
#include "cli/output_file.h"
#include "platform/korvex_pico.h"
#include "platform/serial_port.h"

namespace kvx::cli {

namespace {

using Clock = std::chrono::steady_clock;

// How often the mount table is read while a restarted Pico's drive is awaited.
constexpr auto kDrivePoll = std::chrono::milliseconds(100);

// A path or name as shown: one from outside (a drive's folder is named after its label) never
// brings control characters to the terminal.
QString Local(const std::string& text) {
  // Bytes are decoded by the locale, then every Other_Control character (escape, newline, tab)
  // becomes '?', so a label holding an escape sequence shows as '?' followed by its printable
  // rest.
  QString shown = QString::fromLocal8Bit(text.c_str());
  for (QChar& c : shown)
    if (c.category() == QChar::Other_Control) c = QLatin1Char('?');
  return shown;
}

// Each name goes through Local before joining, so {"/media/a", "/media/b"} shows as "/media/a,
// /media/b".
QString Listed(const std::vector<std::string>& items) {
  QStringList texts;
  for (const std::string& item : items) texts << Local(item);
  return texts.join(QStringLiteral(", "));
}

// The serial number part is left out when the Pico reported none.
QString PicoText(const KorvexPico& pico) {
  QString text = QStringLiteral("the Korvex Pico on %1").arg(Local(pico.Device));
  if (!pico.SerialNumber.empty())
    text += QStringLiteral(" (serial number %1)").arg(Local(pico.SerialNumber));
  return text;
}

// Looks at least once, even with zero patience, then sleeps kDrivePoll between looks; a patience
// of one second gives about eleven looks, the last one at or just past the deadline.
std::vector<std::string> AwaitBootDrives(std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  for (;;) {
    std::vector<std::string> drives = FindPicoBootDrives();
    if (!drives.empty() || Clock::now() >= deadline) return drives;
    std::this_thread::sleep_for(kDrivePoll);
  }
}

// The boot drive to write to: the one mounted, or else the one a Korvex Pico on USB shows once
// asked to restart into its boot loader. An error line went out when it is empty.
std::string FindOrAwaitBootDrive(const QString& command, const FirmwareInstall& install) {
  const QString again = QStringLiteral("run this again");
  std::vector<std::string> drives = FindPicoBootDrives();
  // A restart is tried only when nothing is mounted; a drive already there is used without
  // touching any serial device.
  if (drives.empty()) {
    const std::vector<KorvexPico> picos = KorvexPicosPluggedIn();
    if (picos.empty()) {
      Fail(command, QStringLiteral("no Pico boot drive is mounted and no Korvex Pico is on USB: "
                                   "hold the Pico's BOOTSEL button while you plug it in, and %1 "
                                   "once its drive RPI-RP2 is mounted (or give the drive's folder)")
                        .arg(again));
      return {};
    }
    // With several Picos there is no telling which one to restart, so none is.
    if (picos.size() > 1) {
      std::vector<std::string> devices;
      for (const KorvexPico& pico : picos) devices.push_back(pico.Device);
      Fail(command, QStringLiteral("%1 Korvex Picos are on USB (%2): hold the BOOTSEL button of "
                                   "the one to flash while you plug it in, and %3")
                        .arg(picos.size())
                        .arg(Listed(devices), again));
      return {};
    }
    const KorvexPico& pico = picos.front();
    // The count is truncated, so a DriveWait of 1500 ms is reported as 1 s.
    const qint64 seconds =
        std::chrono::duration_cast<std::chrono::seconds>(install.DriveWait).count();
    PrintErr(QStringLiteral("Restarting %1 into its USB boot loader; waiting up to %2 s for its "
                            "drive to be mounted\n")
                 .arg(PicoText(pico))
                 .arg(seconds));
    // A nonzero result is taken as an errno value and shown through strerror.
    if (const int error = RequestBootLoader(pico.Device)) {
      Fail(command, QStringLiteral("cannot restart %1 into its boot loader: %2")
                        .arg(PicoText(pico), QString::fromLocal8Bit(std::strerror(error))));
      return {};
    }
    // Drives that appear here still go through the count check below, so two drives appearing at
    // once are refused too.
    drives = AwaitBootDrives(install.DriveWait);
    if (drives.empty()) {
      // A second look at USB tells the two failures apart: the same Pico (compared with ==) still
      // present means it never restarted; gone means it restarted but no drive was mounted.
      const std::vector<KorvexPico> still = KorvexPicosPluggedIn();
      if (std::find(still.begin(), still.end(), pico) != still.end())
        Fail(command, QStringLiteral("%1 did not restart into its boot loader within %2 s: hold "
                                     "its BOOTSEL button while you plug it in again, and %3")
                          .arg(PicoText(pico))
                          .arg(seconds)
                          .arg(again));
      else
        Fail(command, QStringLiteral("the Pico restarted, but no boot drive was mounted within %1 "
                                     "s: if its drive RPI-RP2 is there unmounted, mount it and "
                                     "give its folder (korvex-cli firmware --install DRIVE)")
                          .arg(seconds));
      return {};
    }
  }
  if (drives.size() > 1) {
    Fail(command, QStringLiteral("%1 Pico boot drives are mounted (%2): give the one to write to "
                                 "(korvex-cli firmware --install DRIVE)")
                      .arg(drives.size())
                      .arg(Listed(drives)));
    return {};
  }
  // drives is not empty here: every empty case returned above.
  return drives.front();
}

}  // namespace

int InstallFirmware(const QString& command, std::span<const std::uint8_t> firmware,
                    const FirmwareInstall& install) {
  std::string drive = install.Drive;
  // A given drive is checked but never leads to a restart request.
  if (!drive.empty() && !IsPicoBootDrive(drive))
    return Fail(command, QStringLiteral("%1 is not a Pico's boot drive: it has no INFO_UF2.TXT "
                                        "naming the board RPI-RP2")
                             .arg(Local(drive)));
  if (drive.empty()) drive = FindOrAwaitBootDrive(command, install);
  // An empty drive here means the search already printed its line.
  if (drive.empty()) return kExitFailure;

  // Written as every output is, and flushed to the drive before it counts as written; the Pico
  // takes the blocks as they arrive, whatever the file is called.
  const std::string path = (std::filesystem::path(drive) / install.FileName).string();
  PrintErr(QStringLiteral("Writing %1 onto the Pico's boot drive %2\n")
               .arg(Local(install.FileName), Local(drive)));
  // WriteOutputFile prints its own line on failure, so its status is passed on unchanged.
  if (const int written = WriteOutputFile(command, path, firmware, install.Force);
      written != kExitOk)
    return written;
  PrintErr(QStringLiteral(
      "Done. The Pico now writes it into its flash and restarts as a Korvex Pico on USB (its "
      "drive goes away); then 'korvex-cli ports' lists it, COM1 stands for it unless "
      "KORVEX_COM1 names another device, and GO captures from it.\n"));
  return kExitOk;
}

}  // namespace kvx::cli
