/*
 * Turns a flash image into what the chip boots and what its boot ROM's USB drive accepts.
 * WithBootLoaderCrc stamps the CRC that BootCrc32 computes over the boot loader's first bytes into
 * a copy of the image. BuildUf2 cuts an image into UF2 blocks, each addressed at its place in
 * flash from kFlashBase on.
 */
#include "firmware/tools/flash_image.h"

#include <algorithm>

namespace kvx::firmware {

namespace {

constexpr std::uint32_t kUf2Magic0 = 0x0A324655;  // "UF2\n"
constexpr std::uint32_t kUf2Magic1 = 0x9E5D5157;
constexpr std::uint32_t kUf2MagicEnd = 0x0AB16F30;
constexpr std::uint32_t kUf2FamilyIdPresent = 0x00002000;
constexpr std::size_t kUf2DataOffset = 32;

void PutLittleEndian(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// CRC-32 taken most significant bit first, starting from all ones, with no reflection and no final
// inversion.
std::uint32_t BootCrc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const std::uint8_t byte : bytes) {
    crc ^= std::uint32_t{byte} << 24;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

std::optional<std::vector<std::uint8_t>> WithBootLoaderCrc(std::span<const std::uint8_t> image) {
  // An image shorter than the boot loader has no room for the CRC, so there is no result.
  if (image.size() < kBootLoaderSize) return std::nullopt;
  std::vector<std::uint8_t> result(image.begin(), image.end());
  // The CRC goes, little-endian, right after the bytes it covers.
  PutLittleEndian(result.data() + kBootLoaderCheckedBytes,
                  BootCrc32(std::span(result).first(kBootLoaderCheckedBytes)));
  return result;
}

std::vector<std::uint8_t> BuildUf2(std::span<const std::uint8_t> image) {
  // Rounded up: an image one byte longer than kUf2Payload takes two blocks, and an empty image
  // gives none.
  const std::size_t blocks = (image.size() + kUf2Payload - 1) / kUf2Payload;
  std::vector<std::uint8_t> uf2(blocks * kUf2BlockSize, 0);
  for (std::size_t i = 0; i < blocks; ++i) {
    std::uint8_t* block = uf2.data() + i * kUf2BlockSize;
    // Header words in UF2 order: two magic numbers, flags saying a family ID is given, target
    // address, payload size, block number, block count and family ID.
    const std::uint32_t fields[] = {kUf2Magic0,
                                    kUf2Magic1,
                                    kUf2FamilyIdPresent,
                                    static_cast<std::uint32_t>(kFlashBase + i * kUf2Payload),
                                    static_cast<std::uint32_t>(kUf2Payload),
                                    static_cast<std::uint32_t>(i),
                                    static_cast<std::uint32_t>(blocks),
                                    kRp2040FamilyId};
    for (std::size_t f = 0; f < std::size(fields); ++f) PutLittleEndian(block + 4 * f, fields[f]);
    const auto piece =
        image.subspan(i * kUf2Payload, std::min(kUf2Payload, image.size() - i * kUf2Payload));
    std::uint8_t* data = block + kUf2DataOffset;
    // The last block's unused tail is padded with 0xFF.
    std::fill(data, data + kUf2Payload, std::uint8_t{0xFF});
    std::copy(piece.begin(), piece.end(), data);
    PutLittleEndian(block + kUf2BlockSize - 4, kUf2MagicEnd);
  }
  return uf2;
}

}  // namespace kvx::firmware
