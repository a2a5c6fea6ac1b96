#include "hardware.h"

#include "registers.h"

namespace kvx::pico {

namespace {

void ReleaseFromReset(uint32_t blocks) {
  ClearBits(resets::kReset, blocks);
  while ((Read(resets::kResetDone) & blocks) != blocks) {
  }
}

constexpr uint32_t kChannelPinCount = 8;
constexpr unsigned kTxPin = 0;
constexpr unsigned kRxPin = 1;

// The UART's divisor is clk_peri / (16 * rate) in 1/64ths: 19 + 34/64 at 12 MHz, exactly.
constexpr uint32_t kDivisor64ths =
    (kSystemClockHz * 4 + kLineBitsPerSecond / 2) / kLineBitsPerSecond;
static_assert(kSystemClockHz * 4 % kLineBitsPerSecond == 0, "the line rate is not exact");

// Fifty times what the crystal needs; the register holds at most 0x3fff units of 256 cycles.
constexpr uint32_t kCrystalStartupCycles = kSystemClockHz / 1000 * 50;
static_assert(kCrystalStartupCycles / 256 <= 0x3fff, "the crystal start-up wait does not fit");

}  // namespace

void StartCrystalClock() {
  // The start-up wait is in units of 256 crystal cycles. The crystal needs about a millisecond;
  // a board with a slow one must still come up, and waiting costs nothing here.
  Write(xosc::kStartup, kCrystalStartupCycles / 256);
  Write(xosc::kCtrl, xosc::kRange1To15MHz | xosc::kEnable);
  while (!(Read(xosc::kStatus) & xosc::kStable)) {
  }
  // clk_sys follows clk_ref (its glitch-free source 0) while clk_ref moves to the crystal.
  Write(clocks::kSysCtrl, 0);
  while (!(Read(clocks::kSysSelected) & 1u)) {
  }
  Write(clocks::kRefCtrl, clocks::kRefFromXosc);
  while (!(Read(clocks::kRefSelected) & (1u << clocks::kRefFromXosc))) {
  }
  Write(clocks::kRefDiv, clocks::kDivideByOne);
  Write(clocks::kSysDiv, clocks::kDivideByOne);
  Write(clocks::kPeriCtrl, clocks::kPeriEnable);
  // The timer counts microseconds from the watchdog's tick, one for every 12 cycles of clk_ref.
  Write(watchdog::kTick, watchdog::kTickEnable | kSystemClockHz / 1'000'000);
  ReleaseFromReset(resets::kTimer);
}

uint32_t Microseconds() { return Read(timer::kTimeRawLow); }

void StartSerialAndPins() {
  ReleaseFromReset(resets::kIoBank0 | resets::kPadsBank0 | resets::kUart0 | resets::kPio0 |
                   resets::kDma);
  Write(uart0::kIntegerDivisor, kDivisor64ths / 64);
  Write(uart0::kFractionDivisor, kDivisor64ths % 64);
  Write(uart0::kLineControl, uart0::kEightBitsWithFifos);  // also latches the divisors
  Write(uart0::kControl, uart0::kEnableRxTx);
  Write(io::GpioCtrl(kTxPin), io::kFunctionUart);
  Write(io::GpioCtrl(kRxPin), io::kFunctionUart);
  // An unconnected receive line idles high rather than reading as a stream of breaks. The Schmitt
  // triggers stay on, as after reset: without them a slow or noisy edge reads as a burst of
  // glitches, which a capture would show and an edge trigger would fire on.
  Write(io::PadCtrl(kRxPin), io::kPadInputEnable | io::kPadPullUp | io::kPadSchmitt);
  for (unsigned pin = kFirstChannelPin; pin < kFirstChannelPin + kChannelPinCount; ++pin) {
    Write(io::PadCtrl(pin), io::kPadInputEnable | io::kPadPullDown | io::kPadSchmitt);
    Write(io::GpioCtrl(pin), io::kFunctionPio0);
  }
}

bool SerialReceive(uint8_t& byte) {
  while (!(Read(uart0::kFlags) & uart0::kRxEmpty)) {
    const uint32_t data = Read(uart0::kData);
    if (data & uart0::kDataErrors) continue;  // garbled on the line, or bytes were lost after it
    byte = static_cast<uint8_t>(data);
    return true;
  }
  return false;
}
bool SerialHasRoom() { return !(Read(uart0::kFlags) & uart0::kTxFull); }
void SerialWriteByte(uint8_t byte) { Write(uart0::kData, byte); }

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
