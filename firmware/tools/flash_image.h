#pragma once
// Turning the linked firmware (a raw image of flash from 0x10000000) into what the Pico's boot
// ROM takes: the second-stage boot loader's CRC in bytes 252..255, and the UF2 file that the
// Pico's USB mass-storage mode flashes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvx::firmware {

inline constexpr std::uint32_t kFlashBase = 0x10000000;
inline constexpr std::size_t kBootLoaderSize = 256;
inline constexpr std::size_t kBootLoaderCheckedBytes = 252;
inline constexpr std::uint32_t kRp2040FamilyId = 0xe48bff56;
inline constexpr std::size_t kUf2BlockSize = 512;
inline constexpr std::size_t kUf2Payload = 256;

// CRC-32 as the boot ROM checks the boot loader: polynomial 0x04C11DB7, initial value
// 0xFFFFFFFF, bits taken most significant first in and out, no final XOR.
std::uint32_t BootCrc32(std::span<const std::uint8_t> bytes);

// Writes the CRC of the first 252 bytes into bytes 252..255, least significant byte first.
// nullopt: the image is shorter than the boot loader.
std::optional<std::vector<std::uint8_t>> WithBootLoaderCrc(std::span<const std::uint8_t> image);

// The image in 256-byte pieces, one per 512-byte UF2 block, addressed from kFlashBase and marked
// with the RP2040's family id; the last piece is padded with 0xFF.
std::vector<std::uint8_t> BuildUf2(std::span<const std::uint8_t> image);

}  // namespace kvx::firmware
