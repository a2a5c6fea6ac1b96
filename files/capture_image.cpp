/*
 * Builds and parses the byte image of a capture file. Build appends the fields in file order, then
 * the CRC-8 of everything before it. Parse accepts the bytes only when the CRC-8 over all of them,
 * check byte included, is 0, and then slices out the fields.
 */
#include "files/capture_image.h"

#include "device/crc8.h"

namespace kvx {

std::vector<std::uint8_t> BuildCaptureImage(
    std::uint32_t bufferSize, std::uint8_t frequencyIndex, std::uint8_t triggerMode,
    const std::array<std::int32_t, kChannelCount>& triggerLevels, std::int32_t edgeChannel,
    std::span<const std::uint8_t> samples) {
  std::vector<std::uint8_t> image;
  image.reserve(kCaptureFileOverhead + samples.size());
  // High byte first: 4096 is stored as 0x10, 0x00. The casts keep only the low 16 bits.
  image.push_back(static_cast<std::uint8_t>(bufferSize >> 8));
  image.push_back(static_cast<std::uint8_t>(bufferSize));
  image.push_back(frequencyIndex);
  image.push_back(triggerMode);
  for (const std::int32_t level : triggerLevels) image.push_back(static_cast<std::uint8_t>(level));
  image.push_back(static_cast<std::uint8_t>(edgeChannel));
  image.insert(image.end(), samples.begin(), samples.end());
  // Computed over every byte pushed so far, before the check byte itself is appended.
  image.push_back(Crc8(image));
  return image;
}

ParsedCapture ParseCaptureImage(std::span<const std::uint8_t> bytes) {
  ParsedCapture parsed;
  // The length is checked first, so the fixed offsets up to 12 read below are inside the bytes.
  if (bytes.size() < kCaptureFileOverhead || Crc8(bytes) != 0) return parsed;
  parsed.Sound = true;
  parsed.SampleCount = static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
  parsed.FrequencyIndex = bytes[2];
  parsed.TriggerMode = bytes[3];
  for (int i = 0; i < kChannelCount; ++i) parsed.TriggerLevels[i] = bytes[4 + i];
  parsed.EdgeChannel = bytes[12];
  // Skips the 13-byte header and leaves out the check byte: a 1014-byte file gives 1000 samples.
  parsed.Samples = bytes.subspan(kCaptureHeaderSize, bytes.size() - kCaptureFileOverhead);
  return parsed;
}

}  // namespace kvx
