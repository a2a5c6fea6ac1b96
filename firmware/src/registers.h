#pragma once
// The RP2040 registers the firmware uses, by the addresses in the chip's datasheet, and plain
// volatile access to them. Each peripheral also has aliases that set or clear bits atomically.
#include <stdint.h>

namespace kvx::pico {

inline void Write(uint32_t address, uint32_t value) {
  *reinterpret_cast<volatile uint32_t*>(address) = value;
}
inline uint32_t Read(uint32_t address) { return *reinterpret_cast<volatile uint32_t*>(address); }
inline void SetBits(uint32_t address, uint32_t bits) { Write(address + 0x2000, bits); }
inline void ClearBits(uint32_t address, uint32_t bits) { Write(address + 0x3000, bits); }

namespace resets {
inline constexpr uint32_t kReset = 0x4000c000;
inline constexpr uint32_t kResetDone = 0x4000c008;
inline constexpr uint32_t kDma = 1u << 2;
inline constexpr uint32_t kIoBank0 = 1u << 5;
inline constexpr uint32_t kPadsBank0 = 1u << 8;
inline constexpr uint32_t kPio0 = 1u << 10;
inline constexpr uint32_t kTimer = 1u << 21;
inline constexpr uint32_t kUart0 = 1u << 22;
}  // namespace resets

namespace xosc {
inline constexpr uint32_t kCtrl = 0x40024000;
inline constexpr uint32_t kStatus = 0x40024004;
inline constexpr uint32_t kStartup = 0x4002400c;
inline constexpr uint32_t kRange1To15MHz = 0xaa0;
inline constexpr uint32_t kEnable = 0xfabu << 12;
inline constexpr uint32_t kStable = 1u << 31;
}  // namespace xosc

namespace clocks {
inline constexpr uint32_t kRefCtrl = 0x40008030;
inline constexpr uint32_t kRefDiv = 0x40008034;
inline constexpr uint32_t kRefSelected = 0x40008038;
inline constexpr uint32_t kSysCtrl = 0x4000803c;
inline constexpr uint32_t kSysDiv = 0x40008040;
inline constexpr uint32_t kSysSelected = 0x40008044;
inline constexpr uint32_t kPeriCtrl = 0x40008048;
inline constexpr uint32_t kRefFromXosc = 2;
inline constexpr uint32_t kPeriEnable = 1u << 11;  // fed from clk_sys (AUXSRC 0)
inline constexpr uint32_t kDivideByOne = 1u << 8;
}  // namespace clocks

namespace io {
constexpr uint32_t GpioCtrl(unsigned pin) { return 0x40014004 + 8 * pin; }
constexpr uint32_t PadCtrl(unsigned pin) { return 0x4001c004 + 4 * pin; }
inline constexpr uint32_t kFunctionUart = 2;
inline constexpr uint32_t kFunctionPio0 = 6;
inline constexpr uint32_t kPadInputEnable = 1u << 6;  // IE
inline constexpr uint32_t kPadPullDown = 1u << 2;     // PDE
inline constexpr uint32_t kPadPullUp = 1u << 3;       // PUE
inline constexpr uint32_t kPadSchmitt = 1u << 1;      // SCHMITT, on after reset
}  // namespace io

namespace uart0 {
inline constexpr uint32_t kData = 0x40034000;
inline constexpr uint32_t kFlags = 0x40034018;
inline constexpr uint32_t kIntegerDivisor = 0x40034024;
inline constexpr uint32_t kFractionDivisor = 0x40034028;
inline constexpr uint32_t kLineControl = 0x4003402c;
inline constexpr uint32_t kControl = 0x40034030;
inline constexpr uint32_t kTxFull = 1u << 5;
inline constexpr uint32_t kRxEmpty = 1u << 4;
// A received byte comes with its errors in the data register: framing (FE), parity (PE), break
// (BE) and overrun (OE).
inline constexpr uint32_t kDataErrors = 0xfu << 8;
inline constexpr uint32_t kEightBitsWithFifos = (3u << 5) | (1u << 4);
inline constexpr uint32_t kEnableRxTx = (1u << 9) | (1u << 8) | 1u;
}  // namespace uart0

namespace watchdog {
inline constexpr uint32_t kCtrl = 0x40058000;
inline constexpr uint32_t kTick = 0x4005802c;
inline constexpr uint32_t kCtrlTrigger = 1u << 31;
inline constexpr uint32_t kTickEnable = 1u << 9;
}  // namespace watchdog

namespace timer {
inline constexpr uint32_t kTimeRawLow = 0x40054028;  // TIMERAWL: microseconds, wrapping
}  // namespace timer

namespace pio0 {
inline constexpr uint32_t kCtrl = 0x50200000;
inline constexpr uint32_t kTxFifo0 = 0x50200010;
inline constexpr uint32_t kRxFifo0 = 0x50200020;
inline constexpr uint32_t kInstructionMemory = 0x50200048;
inline constexpr uint32_t kSm0ClockDivider = 0x502000c8;
inline constexpr uint32_t kSm0ExecCtrl = 0x502000cc;
inline constexpr uint32_t kSm0ShiftCtrl = 0x502000d0;
inline constexpr uint32_t kSm0Instruction = 0x502000d8;
inline constexpr uint32_t kSm0PinCtrl = 0x502000dc;
inline constexpr uint32_t kSm0Enable = 1u << 0;
inline constexpr uint32_t kSm0Restart = 1u << 4;
inline constexpr uint32_t kSm0ClockRestart = 1u << 8;
inline constexpr uint32_t kDreqRx0 = 4;
}  // namespace pio0

namespace dma {
inline constexpr uint32_t kCh0ReadAddress = 0x50000000;
inline constexpr uint32_t kCh0WriteAddress = 0x50000004;
inline constexpr uint32_t kCh0TransferCount = 0x50000008;
inline constexpr uint32_t kCh0CtrlTrigger = 0x5000000c;
inline constexpr uint32_t kChannelAbort = 0x50000444;  // CHAN_ABORT
inline constexpr uint32_t kChannel0 = 1u << 0;
inline constexpr uint32_t kEnable = 1u << 0;
inline constexpr uint32_t kWords = 2u << 2;
inline constexpr uint32_t kIncrementWrite = 1u << 5;
inline constexpr uint32_t kBusy = 1u << 24;
constexpr uint32_t TransferRequest(uint32_t dreq) { return dreq << 15; }
}  // namespace dma

}  // namespace kvx::pico
