/*
 * Tests the firmware image tools: the boot ROM's CRC, its placement at the end of the boot loader,
 * and UF2 packing. Inputs are byte ramps from Counting, and words are read back least significant
 * byte first by WordAt.
 */
#include "firmware/tools/flash_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string_view>
#include <vector>

namespace kvx::firmware {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian read; offset + 3 must lie inside bytes.
std::uint32_t WordAt(const Bytes& bytes, std::size_t offset) {
  return std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
         std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
}

Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  // Byte i holds (i + 1) mod 256: byte 255 holds 0, byte 299 holds 44.
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
  return bytes;
}

TEST(BootCrc32, HasTheBootRomsParameters) {
  // Polynomial 0x04C11DB7, initial 0xFFFFFFFF, unreflected, no final XOR: the catalogue's
  // CRC-32/MPEG-2, whose check value over "123456789" is 0x0376E6E7.
  constexpr std::string_view kDigits = "123456789";
  const Bytes digits(kDigits.begin(), kDigits.end());
  EXPECT_EQ(BootCrc32(digits), 0x0376E6E7u);
  // With no input the initial value comes back, since there is no final XOR.
  EXPECT_EQ(BootCrc32({}), 0xFFFFFFFFu);
  // One zero byte, taken most significant bit first (the reflected form would give 0xD202EF8D).
  EXPECT_EQ(BootCrc32(Bytes{0x00}), 0x4E08BFB4u);
}

TEST(BootCrc32, GoesIntoTheLastFourBytesOfTheBootLoaderLeastSignificantFirst) {
  const Bytes image = Counting(300);
  const auto checked = WithBootLoaderCrc(image);
  ASSERT_TRUE(checked);
  ASSERT_EQ(checked->size(), image.size());
  // The CRC covers bytes 0..251 and is stored in 252..255, the last word of the 256-byte boot
  // loader.
  const std::uint32_t crc = BootCrc32(std::span(image).first(252));
  EXPECT_EQ(WordAt(*checked, 252), crc);
  // Everything else is untouched.
  for (std::size_t i = 0; i < image.size(); ++i) {
    if (i < 252 || i >= 256) {
      ASSERT_EQ((*checked)[i], image[i]) << i;
    }
  }
  // 255 bytes leave no room for that word, so no image is returned.
  EXPECT_FALSE(WithBootLoaderCrc(Counting(255)));
  EXPECT_TRUE(WithBootLoaderCrc(Counting(256)));
}

TEST(Uf2, OneBlockPer256BytesAddressedFromTheStartOfFlash) {
  const Bytes image = Counting(600);  // two whole pieces and one of 88 bytes
  const Bytes uf2 = BuildUf2(image);
  ASSERT_EQ(uf2.size(), 3 * kUf2BlockSize);
  for (std::size_t block = 0; block < 3; ++block) {
    const std::size_t at = block * kUf2BlockSize;
    SCOPED_TRACE(block);
    EXPECT_EQ(WordAt(uf2, at + 0), 0x0A324655u);
    EXPECT_EQ(WordAt(uf2, at + 4), 0x9E5D5157u);
    EXPECT_EQ(WordAt(uf2, at + 8), 0x00002000u);  // the family id field is present
    // Blocks are numbered 0..2 of 3, each addressed 256 bytes past the previous one.
    EXPECT_EQ(WordAt(uf2, at + 12), kFlashBase + block * 256);
    EXPECT_EQ(WordAt(uf2, at + 16), 256u);
    EXPECT_EQ(WordAt(uf2, at + 20), block);
    EXPECT_EQ(WordAt(uf2, at + 24), 3u);
    EXPECT_EQ(WordAt(uf2, at + 28), 0xE48BFF56u);
    EXPECT_EQ(WordAt(uf2, at + 508), 0x0AB16F30u);
    for (std::size_t i = 0; i < 256; ++i) {
      const std::size_t source = block * 256 + i;
      // Block 2 carries bytes 512..599, then 0xFF up to 767.
      const std::uint8_t want = source < image.size() ? image[source] : 0xFF;
      ASSERT_EQ(uf2[at + 32 + i], want) << i;
    }
    // Between the end of the payload and the closing magic at 508, the data area is zeroed.
    for (std::size_t i = 32 + 256; i < 508; ++i) ASSERT_EQ(uf2[at + i], 0) << i;
  }
}

}  // namespace
}  // namespace kvx::firmware
