#pragma once
// CRC-8/MAXIM (Dallas 1-Wire): reflected polynomial 0x8C, initial value 0, no final XOR.
// It guards the device's sample blocks and the capture files alike. Because there is no final
// XOR, folding a byte sequence followed by its own CRC gives 0.
#include <cstdint>
#include <span>

namespace kvx {

// Folds one byte into the accumulator, bit by bit.
constexpr void Crc8Update(std::uint8_t& crc, std::uint8_t byte) {
  std::uint8_t c = crc;
  std::uint8_t b = byte;
  for (int bit = 0; bit < 8; ++bit) {
    const std::uint8_t f = (b ^ c) & 1u;
    if (f) c ^= 0x18u;
    c = static_cast<std::uint8_t>((c >> 1) | (f << 7));
    b >>= 1;
  }
  crc = c;
}

constexpr std::uint8_t Crc8(std::span<const std::uint8_t> bytes, std::uint8_t crc = 0) {
  for (const std::uint8_t b : bytes) Crc8Update(crc, b);
  return crc;
}

}  // namespace kvx
