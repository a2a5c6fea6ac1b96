#pragma once
// Flashing a Pico: the firmware file copied onto its boot drive, found or given, after asking a
// Korvex Pico on USB to restart into its boot loader when no drive is there yet.
#include <QString>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace kvx::cli {

struct FirmwareInstall {
  std::string FileName;                   // what the file is called on the drive: "korvex-pico.uf2"
  std::string Drive;                      // the folder given; empty to find the drive
  std::chrono::milliseconds DriveWait{};  // how long a restarted Pico's drive is waited for
  bool Force = false;                     // replace a file of that name on the drive
};

// Prints what it does on standard error, or one error line; returns the exit status.
int InstallFirmware(const QString& command, std::span<const std::uint8_t> firmware,
                    const FirmwareInstall& install);

}  // namespace kvx::cli
