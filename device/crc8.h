#pragma once
// CRC-8/MAXIM (Dallas 1-Wire): reflected polynomial 0x8C, initial value 0, no final XOR.
// It guards the device's sample blocks and the capture files alike. Because there is no final
// XOR, folding a byte sequence followed by its own CRC gives 0.
#include <cstdint>
#include <span>

#include "device/crc8_update.h"

namespace kvx {

constexpr std::uint8_t Crc8(std::span<const std::uint8_t> bytes, std::uint8_t crc = 0) {
  for (const std::uint8_t b : bytes) Crc8Update(crc, b);
  return crc;
}

}  // namespace kvx
