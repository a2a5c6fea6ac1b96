#pragma once
// The bytes exchanged with the analyser: command codes, the acquire packet, the device's bit
// order within a sample byte, the transfer time-out and the texts of the acquisition's error
// boxes.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "capture/samples.h"
#include "settings/capture_settings.h"

namespace kvx {

inline constexpr std::uint8_t CmdIdentify = 0x49;  // "I"
inline constexpr std::uint8_t CmdAcquire = 0x41;   // "A", first byte of the acquire packet
inline constexpr std::uint8_t CmdChecksum = 0x43;  // "C"
inline constexpr std::uint8_t CmdQuit = 0x51;      // "Q"
inline constexpr std::string_view IdentificationString = "KVX_MORDELIN_V1";

inline constexpr std::size_t kBlockSize = 1024;  // sample bytes per block on the wire
inline constexpr std::size_t kAcquireCommandSize = 7;

using TriggerLevelArray = std::array<std::int32_t, kChannelCount>;
using TriggerBytes = std::array<std::uint8_t, 2>;
using AcquireCommand = std::array<std::uint8_t, kAcquireCommandSize>;

// Trigger mode codes of the acquire packet (byte 1).
inline constexpr std::uint8_t kWireTriggerManual = 1;
inline constexpr std::uint8_t kWireTriggerCompare = 2;
inline constexpr std::uint8_t kWireTriggerEdge = 3;
// Edge codes of the second trigger byte in Auto EDGE.
inline constexpr std::uint8_t kWireEdgeFalling = 1;
inline constexpr std::uint8_t kWireEdgeRising = 2;

// The bit of a device byte that carries channel index i (0 = channel 1): the device swaps the
// channels of each pair. Any index outside 0..7 gives 0.
std::uint8_t DeviceChannelBit(std::int32_t channelIndex);

// Bytes 2 and 3 of the acquire packet. For Auto EDGE with an edge channel outside 0..7 (possible
// only from a capture file) no level is looked up: the bit is 0 and the edge is falling.
TriggerBytes EncodeTrigger(std::uint8_t triggerMode, const TriggerLevelArray& levels,
                           std::int32_t edgeChannel);

// The seven bytes of the acquire packet; unknown mode, frequency or size codes are sent as
// Manual, 0 and 0.
AcquireCommand BuildAcquireCommand(const CaptureSettings& settings, const TriggerLevelArray& levels,
                                   std::int32_t edgeChannel);

// Moves a device byte into the stored order (bit 7 = channel 1): the four bit pairs change places
// end for end, the two bits of a pair keep their order. The mapping is its own inverse, so it
// also turns a stored sample into the device's byte.
constexpr Sample ReorderDeviceSample(std::uint8_t deviceByte) {
  return static_cast<Sample>(((deviceByte & 0x03u) << 6) | ((deviceByte & 0x0Cu) << 2) |
                             ((deviceByte & 0x30u) >> 2) | ((deviceByte & 0xC0u) >> 6));
}

// Whether the bytes read after the identify command are the identification: the bytes up to the
// first zero byte (or all of them) must be exactly IdentificationString, so anything that follows
// it without a zero byte in between (a line end, say) makes it fail.
bool IsIdentification(std::span<const std::uint8_t> received);

// Ticks of the transfer time-out, counted over the whole transfer. The divisor 1000 (not 1024)
// is the device's own rule and gives 20 ticks for 1024 samples up to 330 for 32768.
std::int32_t TransferTimeoutTicks(std::uint32_t bufferSize);

// Texts of the error boxes.
inline constexpr std::string_view kPortOpeningErrorText = "Port opening error.";
inline constexpr std::string_view kIdentificationErrorText =
    "No device or comunication error\nError code: 0";
inline constexpr std::string_view kNoAnswerErrorText =
    "No device or comunication error.\nError code: 1";
inline constexpr std::string_view kResponseErrorText =
    "Device present but response error.\nError code: 2";
inline constexpr std::string_view kCrcMismatchErrorText = "CRC checksum error.\nError code: 3";
inline constexpr std::string_view kCrcNotSentErrorText = "CRC not sent by device.\nError code: 4";
inline constexpr std::string_view kBlockSizeErrorText =
    "Received block size different than 1024 Bytes\nError code: 5";

// The full text of error 3: both checksums in decimal, each at the end of its own line.
std::string CrcMismatchText(std::uint8_t received, std::uint8_t counted);

}  // namespace kvx
