/*
 * Turns capture settings and trigger levels into the device's acquire packet, and checks and
 * phrases the device's replies. BuildAcquireCommand fills the packet from EncodeTrigger and small
 * code tables, then adds a checksum. The remaining functions serve Acquisition for identification,
 * the transfer time-out and the checksum error text.
 */
#include "device/protocol.h"

namespace kvx {

std::uint8_t DeviceChannelBit(std::int32_t channelIndex) {
  if (channelIndex < 0 || channelIndex >= kChannelCount) return 0;
  // Flipping the low bit swaps the channels of each pair: index 0 gives bit 1, and index 3 gives
  // bit 2.
  return static_cast<std::uint8_t>(channelIndex ^ 1);
}

TriggerBytes EncodeTrigger(std::uint8_t triggerMode, const TriggerLevelArray& levels,
                           std::int32_t edgeChannel) {
  switch (triggerMode) {
    case AutoCmp: {
      std::uint8_t pattern = 0;
      for (std::int32_t i = 0; i < kChannelCount; ++i)
        if (levels[static_cast<std::size_t>(i)] != 0)
          pattern = static_cast<std::uint8_t>(pattern | (1u << DeviceChannelBit(i)));
      return {0xFF, pattern};
    }
    case AutoEdge: {
      const bool inRange = edgeChannel >= 0 && edgeChannel < kChannelCount;
      const bool rising = inRange && levels[static_cast<std::size_t>(edgeChannel)] != 0;
      // For edge index 4 the first byte is 5, and the second is rising when that channel's level
      // is nonzero.
      return {DeviceChannelBit(edgeChannel), rising ? kWireEdgeRising : kWireEdgeFalling};
    }
    // Modes other than the two automatic ones send 0xFF in both bytes.
    default: return {0xFF, 0xFF};
  }
}

namespace {

std::uint8_t WireTriggerMode(std::uint8_t triggerMode) {
  switch (triggerMode) {
    case AutoCmp: return kWireTriggerCompare;
    case AutoEdge: return kWireTriggerEdge;
    default: return kWireTriggerManual;
  }
}

std::uint8_t WireFrequency(std::uint8_t frequencyIndex) {
  // Codes are 1-based; an index out of range is sent as 0.
  return frequencyIndex < kFrequencyCount ? static_cast<std::uint8_t>(frequencyIndex + 1) : 0;
}

std::uint8_t WireBufferSize(std::uint32_t bufferSize) {
  // The code is the size's 1-based position in kBufferSizes; a size missing from the table gives
  // 0.
  for (int i = 0; i < kBufferSizeCount; ++i)
    if (kBufferSizes[i] == bufferSize) return static_cast<std::uint8_t>(i + 1);
  return 0;
}

}  // namespace

AcquireCommand BuildAcquireCommand(const CaptureSettings& settings, const TriggerLevelArray& levels,
                                   std::int32_t edgeChannel) {
  const TriggerBytes trigger = EncodeTrigger(settings.TriggerMode, levels, edgeChannel);
  AcquireCommand packet{
      CmdAcquire, WireTriggerMode(settings.TriggerMode),  trigger[0],
      trigger[1], WireFrequency(settings.FrequencyIndex), WireBufferSize(settings.BufferSize),
      0};
  unsigned sum = 0;
  // The checksum is the low byte of the sum of bytes 1 to 5, without the command byte. For
  // example, bytes 2, 0xFF, 0x06, 3, 1 sum to 267 and give 11.
  for (std::size_t i = 1; i <= 5; ++i) sum += packet[i];
  packet[6] = static_cast<std::uint8_t>(sum);
  return packet;
}

bool IsIdentification(std::span<const std::uint8_t> received) {
  std::size_t length = 0;
  while (length < received.size() && received[length] != 0) ++length;
  if (length != IdentificationString.size()) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (received[i] != static_cast<std::uint8_t>(IdentificationString[i])) return false;
  return true;
}

std::int32_t TransferTimeoutTicks(std::uint32_t bufferSize) {
  // Divides first: 4096 gives 4 * 10 + 10 = 50 ticks, and any size below 1000 gives 10.
  return static_cast<std::int32_t>(bufferSize / 1000u) * 10 + 10;
}

std::string CrcMismatchText(std::uint8_t received, std::uint8_t counted) {
  std::string text(kCrcMismatchErrorText);
  text += "\n\nCRC received: ";
  text += std::to_string(received);
  text += "\nCRC counted: ";
  text += std::to_string(counted);
  return text;
}

}  // namespace kvx
