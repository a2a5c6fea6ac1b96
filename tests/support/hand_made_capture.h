#pragma once
// Capture files composed byte by byte, with a check byte from a CRC routine of the tests' own
// rather than the program's, so that the program's reader and writer are checked against an
// independent account of the format.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kvx::testing {

using Bytes = std::vector<std::uint8_t>;

// CRC-8 of the Dallas/Maxim kind, as its data sheet describes it: reflected polynomial 0x8C,
// initial value 0, no final XOR.
inline std::uint8_t ReferenceCrc8(const Bytes& bytes) {
  std::uint8_t crc = 0;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1u) ? static_cast<std::uint8_t>((crc >> 1) ^ 0x8Cu)
                       : static_cast<std::uint8_t>(crc >> 1);
  }
  return crc;
}

// The fields of a capture file exactly as they are stored: one byte each, count big-endian.
struct HandMadeCapture {
  std::uint16_t Count = 1024;
  std::uint8_t Frequency = 0;
  std::uint8_t Mode = 0;
  std::array<std::uint8_t, 8> Levels{};
  std::uint8_t Edge = 0;
  Bytes Samples;

  Bytes File() const {
    Bytes bytes(14 + Samples.size());
    bytes[0] = static_cast<std::uint8_t>(Count >> 8);
    bytes[1] = static_cast<std::uint8_t>(Count & 0xFF);
    bytes[2] = Frequency;
    bytes[3] = Mode;
    for (std::size_t k = 0; k < 8; ++k) bytes[4 + k] = Levels[k];
    bytes[12] = Edge;
    std::copy(Samples.begin(), Samples.end(), bytes.begin() + 13);
    bytes.back() = ReferenceCrc8(Bytes(bytes.begin(), bytes.end() - 1));
    return bytes;
  }
};

}  // namespace kvx::testing
