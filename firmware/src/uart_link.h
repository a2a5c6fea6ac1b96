#pragma once
// The serial line on UART0: 38400 bit/s, 8N1, TX on GPIO0 and RX on GPIO1.
#include "link.h"

namespace kvx::pico {

inline constexpr uint32_t kLineBitsPerSecond = 38'400;

class UartLink final : public Link {
 public:
  // Takes UART0 and its pins out of reset and sets the line up; clk_peri must be running.
  void Start();
  // Bytes with a framing, parity, break or overrun error are dropped, never taken for commands.
  bool Receive(uint8_t& byte) override;
  size_t Send(const uint8_t* bytes, size_t count) override;
};

}  // namespace kvx::pico
