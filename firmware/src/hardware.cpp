#include "hardware.h"

#include "registers.h"

namespace kvx::pico {

namespace {

constexpr uint32_t kChannelPinCount = 8;

// Fifty times what the crystal needs; the register holds at most 0x3fff units of 256 cycles.
constexpr uint32_t kCrystalStartupCycles = kCrystalHz / 1000 * 50;
static_assert(kCrystalStartupCycles / 256 <= 0x3fff, "the crystal start-up wait does not fit");

// The USB PLL: 12 MHz times 100 makes a VCO of 1200 MHz (within its 750..1600), divided by 5 and
// by 5 again: 48 MHz.
constexpr uint32_t kPllFeedback = 100;
constexpr uint32_t kPllPostDivider = 5;
static_assert(kCrystalHz * kPllFeedback / (kPllPostDivider * kPllPostDivider) == kSystemClockHz);

void StartCrystal() {
  // The start-up wait is in units of 256 crystal cycles. The crystal needs about a millisecond;
  // a board with a slow one must still come up, and waiting costs nothing here.
  Write(xosc::kStartup, kCrystalStartupCycles / 256);
  Write(xosc::kCtrl, xosc::kRange1To15MHz | xosc::kEnable);
  while (!(Read(xosc::kStatus) & xosc::kStable)) {
  }
}

void StartUsbPll() {
  ReleaseFromReset(resets::kPllUsb);
  Write(pll_usb::kCs, 1);  // REFDIV
  Write(pll_usb::kFbdivInt, kPllFeedback);
  ClearBits(pll_usb::kPwr, pll_usb::kPwrPd | pll_usb::kPwrVcoPd);
  while (!(Read(pll_usb::kCs) & pll_usb::kCsLock)) {
  }
  Write(pll_usb::kPrim, pll_usb::Prim(kPllPostDivider, kPllPostDivider));
  ClearBits(pll_usb::kPwr, pll_usb::kPwrPostdivPd);
}

}  // namespace

void ReleaseFromReset(uint32_t blocks) {
  ClearBits(resets::kReset, blocks);
  while ((Read(resets::kResetDone) & blocks) != blocks) {
  }
}

void StartClocks() {
  StartCrystal();
  // clk_sys follows clk_ref (its glitch-free source 0) while clk_ref moves to the crystal.
  Write(clocks::kSysCtrl, 0);
  while (!(Read(clocks::kSysSelected) & 1u)) {
  }
  Write(clocks::kRefCtrl, clocks::kRefFromXosc);
  while (!(Read(clocks::kRefSelected) & (1u << clocks::kRefFromXosc))) {
  }
  Write(clocks::kRefDiv, clocks::kDivideByOne);
  Write(clocks::kSysDiv, clocks::kDivideByOne);

  StartUsbPll();
  Write(clocks::kUsbDiv, clocks::kDivideByOne);
  Write(clocks::kUsbCtrl, clocks::kUsbEnable);
  // clk_sys's auxiliary multiplexer is not glitch-free: it is set while clk_sys still runs from
  // clk_ref, and then clk_sys moves over.
  Write(clocks::kSysCtrl, clocks::kSysAuxPllUsb);
  Write(clocks::kSysCtrl, clocks::kSysAuxPllUsb | clocks::kSysFromAux);
  while (!(Read(clocks::kSysSelected) & (1u << clocks::kSysFromAux))) {
  }
  Write(clocks::kPeriCtrl, clocks::kPeriEnable);

  // The timer counts microseconds from the watchdog's tick, one for every 12 cycles of clk_ref.
  Write(watchdog::kTick, watchdog::kTickEnable | kCrystalHz / 1'000'000);
  ReleaseFromReset(resets::kTimer);
}

uint32_t Microseconds() { return Read(timer::kTimeRawLow); }

void StartChannelPins() {
  ReleaseFromReset(resets::kIoBank0 | resets::kPadsBank0 | resets::kPio0 | resets::kDma);
  // The Schmitt triggers stay on, as after reset: without them a slow or noisy edge reads as a
  // burst of glitches, which a capture would show and an edge trigger would fire on.
  for (unsigned pin = kFirstChannelPin; pin < kFirstChannelPin + kChannelPinCount; ++pin) {
    Write(io::PadCtrl(pin), io::kPadInputEnable | io::kPadPullDown | io::kPadSchmitt);
    Write(io::GpioCtrl(pin), io::kFunctionPio0);
  }
}

void StartSampler(const SamplerProgram& program, uint32_t clockDivider, uint32_t pattern,
                  uint8_t* buffer, uint32_t samples) {
  StopSampler();
  for (unsigned i = 0; i < program.Length; ++i)
    Write(pio0::kInstructionMemory + 4 * i, program.Code[i]);
  Write(pio0::kSm0ClockDivider, clockDivider << 16);
  Write(pio0::kSm0ExecCtrl,
        (uint32_t{program.WrapTop} << 12) | (uint32_t{program.WrapBottom} << 7));
  // Joining the FIFOs and parting them again empties both, so that no pattern of an abandoned
  // acquisition is left waiting. Then: shift in to the right, push automatically at 32 bits;
  // the OSR shifts right as well.
  Write(pio0::kSm0ShiftCtrl, 1u << 31);
  Write(pio0::kSm0ShiftCtrl, (1u << 19) | (1u << 18) | (1u << 16));
  Write(pio0::kSm0PinCtrl, kFirstChannelPin << 15);
  Write(pio0::kCtrl, pio0::kSm0Restart | pio0::kSm0ClockRestart);
  Write(pio0::kSm0Instruction, pio_code::Jmp(pio_code::kAlways, 0));
  if (program.TakesPattern) Write(pio0::kTxFifo0, pattern);

  Write(dma::kCh0ReadAddress, pio0::kRxFifo0);
  Write(dma::kCh0WriteAddress, reinterpret_cast<uint32_t>(buffer));
  Write(dma::kCh0TransferCount, samples / 4);
  // CHAIN_TO (bits 11..14) names the channel itself: no chaining.
  Write(dma::kCh0CtrlTrigger,
        dma::kEnable | dma::kWords | dma::kIncrementWrite | dma::TransferRequest(pio0::kDreqRx0));
  Write(pio0::kCtrl, pio0::kSm0Enable);
}

bool SamplerFinished() { return !(Read(dma::kCh0CtrlTrigger) & dma::kBusy); }

void StopSampler() {
  Write(pio0::kCtrl, 0);
  // The channel's bit in CHAN_ABORT reads 1 until the transfers in flight have completed; only
  // then may the channel be set up again.
  Write(dma::kChannelAbort, dma::kChannel0);
  while (Read(dma::kChannelAbort) & dma::kChannel0) {
  }
  Write(dma::kCh0CtrlTrigger, 0);
  // Drain what the state machine pushed before it stopped.
  while (!(Read(pio0::kCtrl + 4) & (1u << 8))) Read(pio0::kRxFifo0);
}

}  // namespace kvx::pico
