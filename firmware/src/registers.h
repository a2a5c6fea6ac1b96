#pragma once
// The RP2040 registers the firmware uses, by the addresses in the chip's datasheet, and plain
// volatile access to them. Each peripheral also has aliases that set or clear bits atomically.
#include <stdint.h>

namespace kvx::pico {

// Always inlined: code that runs from RAM while the flash is busy must not call into flash.
[[gnu::always_inline]] inline void Write(uint32_t address, uint32_t value) {
  *reinterpret_cast<volatile uint32_t*>(address) = value;
}
[[gnu::always_inline]] inline uint32_t Read(uint32_t address) {
  return *reinterpret_cast<volatile uint32_t*>(address);
}
inline void SetBits(uint32_t address, uint32_t bits) { Write(address + 0x2000, bits); }
inline void ClearBits(uint32_t address, uint32_t bits) { Write(address + 0x3000, bits); }

namespace sysinfo {
inline constexpr uint32_t kChipId = 0x40000000;  // CHIP_ID
inline constexpr unsigned kRevisionShift = 28;   // 1: B0 or B1, 2: B2
}  // namespace sysinfo

namespace resets {
inline constexpr uint32_t kReset = 0x4000c000;
inline constexpr uint32_t kResetDone = 0x4000c008;
inline constexpr uint32_t kDma = 1u << 2;
inline constexpr uint32_t kIoBank0 = 1u << 5;
inline constexpr uint32_t kPadsBank0 = 1u << 8;
inline constexpr uint32_t kPio0 = 1u << 10;
inline constexpr uint32_t kPllUsb = 1u << 13;
inline constexpr uint32_t kTimer = 1u << 21;
inline constexpr uint32_t kUart0 = 1u << 22;
inline constexpr uint32_t kUsbCtrl = 1u << 24;
}  // namespace resets

namespace xosc {
inline constexpr uint32_t kCtrl = 0x40024000;
inline constexpr uint32_t kStatus = 0x40024004;
inline constexpr uint32_t kStartup = 0x4002400c;
inline constexpr uint32_t kRange1To15MHz = 0xaa0;
inline constexpr uint32_t kEnable = 0xfabu << 12;
inline constexpr uint32_t kStable = 1u << 31;
}  // namespace xosc

namespace pll_usb {
inline constexpr uint32_t kCs = 0x4002c000;
inline constexpr uint32_t kPwr = 0x4002c004;
inline constexpr uint32_t kFbdivInt = 0x4002c008;
inline constexpr uint32_t kPrim = 0x4002c00c;
inline constexpr uint32_t kCsLock = 1u << 31;
inline constexpr uint32_t kPwrPd = 1u << 0;
inline constexpr uint32_t kPwrPostdivPd = 1u << 3;
inline constexpr uint32_t kPwrVcoPd = 1u << 5;
constexpr uint32_t Prim(uint32_t postdiv1, uint32_t postdiv2) {
  return (postdiv1 << 16) | (postdiv2 << 12);
}
}  // namespace pll_usb

namespace clocks {
inline constexpr uint32_t kRefCtrl = 0x40008030;
inline constexpr uint32_t kRefDiv = 0x40008034;
inline constexpr uint32_t kRefSelected = 0x40008038;
inline constexpr uint32_t kSysCtrl = 0x4000803c;
inline constexpr uint32_t kSysDiv = 0x40008040;
inline constexpr uint32_t kSysSelected = 0x40008044;
inline constexpr uint32_t kPeriCtrl = 0x40008048;
inline constexpr uint32_t kUsbCtrl = 0x40008054;
inline constexpr uint32_t kUsbDiv = 0x40008058;
inline constexpr uint32_t kRefFromXosc = 2;
inline constexpr uint32_t kSysFromAux = 1;          // CLK_SYS_CTRL SRC: clksrc_clk_sys_aux
inline constexpr uint32_t kSysAuxPllUsb = 1u << 5;  // CLK_SYS_CTRL AUXSRC: clksrc_pll_usb
inline constexpr uint32_t kEnable = 1u << 11;       // ENABLE of clk_peri and clk_usb
inline constexpr uint32_t kPeriEnable = kEnable;    // fed from clk_sys (AUXSRC 0)
inline constexpr uint32_t kUsbEnable = kEnable;     // fed from clksrc_pll_usb (AUXSRC 0)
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

namespace ssi {
inline constexpr uint32_t kCtrlr0 = 0x18000000;
inline constexpr uint32_t kSsienr = 0x18000008;
inline constexpr uint32_t kSer = 0x18000010;
inline constexpr uint32_t kSr = 0x18000028;
inline constexpr uint32_t kDr0 = 0x18000060;
inline constexpr uint32_t kSrBusy = 1u << 0;
inline constexpr uint32_t kSrTfnf = 1u << 1;  // transmit FIFO not full
inline constexpr uint32_t kSrRfne = 1u << 3;  // receive FIFO not empty
// CTRLR0 for plain SPI with 8-bit frames, transmitting and receiving (DFS_32 = 7, TMOD = 0).
inline constexpr uint32_t kCtrlr0Spi8Bit = 7u << 16;
}  // namespace ssi

namespace io_qspi {
inline constexpr uint32_t kSsCtrl = 0x4001800c;   // GPIO_QSPI_SS_CTRL
inline constexpr uint32_t kOutoverLow = 2u << 8;  // OUTOVER: drive the chip select low
}  // namespace io_qspi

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

// The USB controller's registers (USBCTRL_REGS).
namespace usbctrl {
inline constexpr uint32_t kAddrEndp = 0x50110000;
inline constexpr uint32_t kMainCtrl = 0x50110040;
inline constexpr uint32_t kSofRd = 0x50110048;
inline constexpr uint32_t kSieCtrl = 0x5011004c;
inline constexpr uint32_t kSieStatus = 0x50110050;
inline constexpr uint32_t kBuffStatus = 0x50110058;
inline constexpr uint32_t kEpAbort = 0x50110060;
inline constexpr uint32_t kEpAbortDone = 0x50110064;
inline constexpr uint32_t kEpStallArm = 0x50110068;
inline constexpr uint32_t kUsbMuxing = 0x50110074;
inline constexpr uint32_t kUsbPwr = 0x50110078;
inline constexpr uint32_t kIntr = 0x5011008c;
inline constexpr uint32_t kMainCtrlControllerEn = 1u << 0;
inline constexpr uint32_t kSieCtrlEp0Int1Buf = 1u << 29;
inline constexpr uint32_t kSieCtrlPullupEn = 1u << 16;
inline constexpr uint32_t kSieStatusBusReset = 1u << 19;
inline constexpr uint32_t kSieStatusSetupRec = 1u << 17;
inline constexpr uint32_t kUsbMuxingToPhy = 1u << 0;
inline constexpr uint32_t kUsbMuxingSoftcon = 1u << 3;
inline constexpr uint32_t kUsbPwrVbusDetect = 1u << 2;
inline constexpr uint32_t kUsbPwrVbusDetectOverrideEn = 1u << 3;
inline constexpr uint32_t kIntrDevSof = 1u << 17;  // cleared by reading SOF_RD
inline constexpr uint32_t kEp0InStall = 1u << 0;   // EP_STALL_ARM
inline constexpr uint32_t kEp0OutStall = 1u << 1;
}  // namespace usbctrl

// The USB controller's dual-port RAM (USBCTRL_DPRAM) in device mode: the setup packet, the
// endpoint and buffer control registers, endpoint 0's buffer and then the other buffers.
namespace usbctrl_dpram {
inline constexpr uint32_t kBase = 0x50100000;
inline constexpr uint32_t kSize = 4096;
inline constexpr uint32_t kSetupPacket = kBase;
inline constexpr uint32_t kEp0Buffer = kBase + 0x100;
inline constexpr uint32_t kDataBuffers = kBase + 0x180;
// EPn_IN_CONTROL and EPn_OUT_CONTROL, for n = 1..15.
constexpr uint32_t EpControl(unsigned n, bool out) { return kBase + 8 * n + (out ? 4 : 0); }
// EPn_IN_BUFFER_CONTROL and EPn_OUT_BUFFER_CONTROL, by the endpoint's bit in BUFF_STATUS
// (2n for IN, 2n + 1 for OUT).
constexpr uint32_t BufferControl(unsigned bit) { return kBase + 0x80 + 4 * bit; }
inline constexpr uint32_t kEpCtrlEnable = 1u << 31;
inline constexpr uint32_t kEpCtrlInterruptPerBuff = 1u << 29;
inline constexpr unsigned kEpCtrlTypeShift = 26;
inline constexpr uint32_t kBufCtrlFull = 1u << 15;
inline constexpr uint32_t kBufCtrlData1Pid = 1u << 13;
inline constexpr uint32_t kBufCtrlStall = 1u << 11;
inline constexpr uint32_t kBufCtrlAvailable = 1u << 10;
inline constexpr uint32_t kBufCtrlLength = 0x3ff;
}  // namespace usbctrl_dpram

}  // namespace kvx::pico
