#pragma once
// Starting the chip again: as itself, or as the boot ROM's USB drive that takes a new UF2 file.

namespace kvx::pico {

// Resets the chip through the watchdog (startup.S: it is the fault handler too).
extern "C" [[noreturn]] void restart_through_watchdog();

// Hands over to the boot ROM's reset_usb_boot, which restarts the chip as its USB boot loader,
// so that a firmware update needs no button. Where the ROM has no such function, the chip
// restarts as itself.
[[noreturn]] void RestartIntoUsbBoot();

}  // namespace kvx::pico
