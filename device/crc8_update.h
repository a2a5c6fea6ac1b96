#pragma once
// The one-byte step of CRC-8/MAXIM (Dallas 1-Wire): reflected polynomial 0x8C, initial value 0,
// no final XOR. Only the C headers of a freestanding compiler are used, so that the Pico firmware
// checks its samples with the same code as the client.
#include <stdint.h>

namespace kvx {

// Folds one byte into the accumulator, bit by bit.
constexpr void Crc8Update(uint8_t& crc, uint8_t byte) {
  uint8_t c = crc;
  uint8_t b = byte;
  for (int bit = 0; bit < 8; ++bit) {
    const uint8_t f = (b ^ c) & 1u;
    if (f) c ^= 0x18u;
    c = static_cast<uint8_t>((c >> 1) | (f << 7));
    b >>= 1;
  }
  crc = c;
}

}  // namespace kvx
