#pragma once
// The byte image of a capture file (".kvx"): a 13-byte header, the samples, and a CRC-8 check
// byte. There is no magic number and no version; the check byte is the only thing a reader
// can verify.
//
//   offset 0..1   sample count, big-endian: the buffer size the capture was taken with
//                 (a setting, not a length: the number of samples follows from the file size)
//   offset 2      frequency index
//   offset 3      trigger mode
//   offset 4..11  trigger level of channel 1..8 (low byte)
//   offset 12     edge channel (low byte)
//   offset 13..   the samples, one byte each
//   last byte     CRC-8 of every byte before it
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "capture/samples.h"

namespace kvx {

inline constexpr std::size_t kCaptureHeaderSize = 13;
// Header plus check byte: a file of n samples is n + 14 bytes long.
inline constexpr std::size_t kCaptureFileOverhead = kCaptureHeaderSize + 1;

// Builds the whole file, check byte included: exactly 14 + samples.size() bytes. Only the low
// 16 bits of bufferSize and the low byte of each level and of the edge channel are stored.
std::vector<std::uint8_t> BuildCaptureImage(
    std::uint32_t bufferSize, std::uint8_t frequencyIndex, std::uint8_t triggerMode,
    const std::array<std::int32_t, kChannelCount>& triggerLevels, std::int32_t edgeChannel,
    std::span<const std::uint8_t> samples);

// What a capture file holds. The fields other than Sound are filled only for a sound file.
// Nothing in a sound file is range-checked: every byte is widened without sign and kept.
struct ParsedCapture {
  bool Sound = false;             // the check byte matches (so the file is at least 14 bytes long)
  std::uint16_t SampleCount = 0;  // the stored buffer size, not the number of samples
  std::uint8_t FrequencyIndex = 0;
  std::uint8_t TriggerMode = 0;
  std::array<std::int32_t, kChannelCount> TriggerLevels{};
  std::int32_t EdgeChannel = 0;
  // The sample bytes, length - 14 of them. A view into the parsed bytes, not a copy: the
  // largest files hold a megabyte of samples, and the load copies them once into the sample
  // buffer anyway, so the bytes read must outlive this view.
  std::span<const std::uint8_t> Samples;
};

// Checks the whole file (every byte, the check byte included, folded into a CRC-8 that starts
// at 0 must give 0) and, when it is sound, splits it into its fields. A file shorter than 14
// bytes holds no complete header and is never sound; nothing beyond `bytes` is read.
ParsedCapture ParseCaptureImage(std::span<const std::uint8_t> bytes);

}  // namespace kvx
