#include "uart_link.h"

#include "hardware.h"
#include "registers.h"

namespace kvx::pico {

namespace {

constexpr unsigned kTxPin = 0;
constexpr unsigned kRxPin = 1;

// The UART's divisor is clk_peri / (16 * rate) in 1/64ths: 78 + 8/64 at 48 MHz, exactly.
constexpr uint32_t kDivisor64ths =
    (kSystemClockHz * 4 + kLineBitsPerSecond / 2) / kLineBitsPerSecond;
static_assert(kSystemClockHz * 4 % kLineBitsPerSecond == 0, "the line rate is not exact");

}  // namespace

void UartLink::Start() {
  ReleaseFromReset(resets::kIoBank0 | resets::kPadsBank0 | resets::kUart0);
  Write(uart0::kIntegerDivisor, kDivisor64ths / 64);
  Write(uart0::kFractionDivisor, kDivisor64ths % 64);
  Write(uart0::kLineControl, uart0::kEightBitsWithFifos);  // also latches the divisors
  Write(uart0::kControl, uart0::kEnableRxTx);
  Write(io::GpioCtrl(kTxPin), io::kFunctionUart);
  Write(io::GpioCtrl(kRxPin), io::kFunctionUart);
  // An unconnected receive line idles high rather than reading as a stream of breaks; the
  // Schmitt trigger stays on, as after reset.
  Write(io::PadCtrl(kRxPin), io::kPadInputEnable | io::kPadPullUp | io::kPadSchmitt);
}

bool UartLink::Receive(uint8_t& byte) {
  while (!(Read(uart0::kFlags) & uart0::kRxEmpty)) {
    const uint32_t data = Read(uart0::kData);
    if (data & uart0::kDataErrors) continue;  // garbled on the line, or bytes were lost after it
    byte = static_cast<uint8_t>(data);
    return true;
  }
  return false;
}

size_t UartLink::Send(const uint8_t* bytes, size_t count) {
  size_t sent = 0;
  while (sent < count && !(Read(uart0::kFlags) & uart0::kTxFull))
    Write(uart0::kData, bytes[sent++]);
  return sent;
}

}  // namespace kvx::pico
