#include "restart.h"

#include <stdint.h>

#include "registers.h"

namespace kvx::pico {

namespace {

// The boot ROM keeps 16-bit pointers at fixed addresses: at 0x14 its table of functions, at 0x18
// the function that finds one in the table by a code of two letters.
constexpr uint32_t kRomFunctionTable = 0x14;
constexpr uint32_t kRomTableLookup = 0x18;
constexpr uint32_t RomCode(char first, char second) {
  return static_cast<uint32_t>(first) | static_cast<uint32_t>(second) << 8;
}

using RomTableLookup = void* (*)(const uint16_t* table, uint32_t code);
using RomResetUsbBoot = void (*)(uint32_t activityPinMask, uint32_t disabledInterfaceMask);

}  // namespace

// The compiler takes reads from the first page of the address space for null pointers gone
// wrong; here that page is the boot ROM.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
void RestartIntoUsbBoot() {
  const auto table = reinterpret_cast<const uint16_t*>(Read(kRomFunctionTable) & 0xffff);
  const auto lookup = reinterpret_cast<RomTableLookup>(Read(kRomTableLookup) & 0xffff);
  const auto reset = reinterpret_cast<RomResetUsbBoot>(lookup(table, RomCode('U', 'B')));
  // No activity LED, and both of the boot loader's interfaces: the drive and PICOBOOT.
  if (reset != nullptr) reset(0, 0);
  restart_through_watchdog();
}
#pragma GCC diagnostic pop

}  // namespace kvx::pico
