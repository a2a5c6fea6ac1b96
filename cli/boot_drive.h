#pragma once
// A Raspberry Pi Pico's boot drive: the USB drive its RP2040 boot ROM shows while BOOTSEL is
// held at power-up (or after a restart into it), which takes a UF2 file and writes it into the
// flash. Its INFO_UF2.TXT names the board: "Board-ID: RPI-RP2".
#include <string>
#include <vector>

namespace kvx::cli {

// Whether the folder holds an INFO_UF2.TXT (a regular file) with the line "Board-ID: RPI-RP2".
bool IsPicoBootDrive(const std::string& folder);

// The boot drives among the file systems mounted now, as the mount table (normally
// /proc/self/mounts) lists them, each file system once. File systems that a look could stall or
// set off (network, user-space and automount ones) and the kernel's own are not looked into.
std::vector<std::string> FindPicoBootDrives(const std::string& mountTable = "/proc/self/mounts");

}  // namespace kvx::cli
