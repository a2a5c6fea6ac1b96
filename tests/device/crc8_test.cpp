/*
 * Checks Crc8 over whole byte vectors and Crc8Update over a single byte in three ways: against
 * fixed check values, against the rule that a message followed by its own CRC folds to zero, and
 * against a bit-by-bit reference built on the reflected polynomial 0x8C for every register and
 * byte pair.
 */
#include "device/crc8.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace kvx {
namespace {

std::uint8_t CrcOf(const std::vector<std::uint8_t>& bytes) { return Crc8(bytes); }

TEST(Crc8, CheckValues) {
  const std::string_view digits = "123456789";
  struct Case { std::vector<std::uint8_t> bytes; std::uint8_t crc; } cases[] = {
      {{}, 0x00},
      {{0x00}, 0x00},
      {std::vector<std::uint8_t>(1024, 0x00), 0x00},
      {{0x01}, 0x5E},
      {{0x02}, 0xBC},
      {{0x80}, 0x8C},
      {{0xFF}, 0x35},
      {{digits.begin(), digits.end()}, 0xA1},
      {std::vector<std::uint8_t>(1024, 0xFF), 0xC9},
  };
  for (const Case& c : cases) EXPECT_EQ(CrcOf(c.bytes), c.crc) << c.bytes.size() << " bytes";
}

TEST(Crc8, SequenceFollowedByItsOwnCrcFoldsToZero) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 300; ++i) {
    // The value i * 37 + 11 wraps modulo 256 and gives 300 varied bytes; every prefix length from
    // 1 to 300 is checked.
    bytes.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    std::vector<std::uint8_t> withCrc = bytes;
    withCrc.push_back(CrcOf(bytes));
    ASSERT_EQ(CrcOf(withCrc), 0) << "length " << bytes.size();
  }
}

TEST(Crc8, MatchesTheShiftXorFormOfTheReflectedPolynomial) {
  // Covers all 65536 register and byte pairs. Each reference step shifts right and XORs in 0x8C
  // when the low bits of the register and the byte differ.
  for (unsigned c = 0; c < 256; ++c)
    for (unsigned b = 0; b < 256; ++b) {
      std::uint8_t reference = static_cast<std::uint8_t>(c);
      std::uint8_t byte = static_cast<std::uint8_t>(b);
      for (int i = 0; i < 8; ++i) {
        const bool f = (reference ^ byte) & 1u;
        reference = static_cast<std::uint8_t>((reference >> 1) ^ (f ? 0x8C : 0));
        byte >>= 1;
      }
      std::uint8_t crc = static_cast<std::uint8_t>(c);
      Crc8Update(crc, static_cast<std::uint8_t>(b));
      ASSERT_EQ(crc, reference) << c << " " << b;
    }
}

}  // namespace
}  // namespace kvx
