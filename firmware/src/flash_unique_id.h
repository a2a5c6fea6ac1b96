#pragma once
// The flash chip's unique ID, which tells one Pico from another: the RP2040 has none of its own.
#include <stdint.h>

namespace kvx::pico {

inline constexpr unsigned kFlashUniqueIdBytes = 8;

// Reads the ID with the flash's command 4Bh. While the command runs the flash cannot be read, so
// this runs from RAM, touches nothing in flash and must not be interrupted (nothing is, here);
// the flash interface goes back to the boot loader's serial reads afterwards.
void ReadFlashUniqueId(uint8_t (&id)[kFlashUniqueIdBytes]);

}  // namespace kvx::pico
