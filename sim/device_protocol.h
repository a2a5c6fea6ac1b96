#pragma once
// The analyser's side of the protocol as a state machine that both of the device's hosts run: the
// simulator on a pseudo-terminal and the Pico firmware. It takes the client's bytes one by one and
// says what the device has to do; capturing, sending and pacing are the host's. It is
// freestanding: no heap, exceptions or standard library beyond the C headers that a bare-metal
// compiler ships, so that the firmware builds it without a C++ library.
#include <stddef.h>
#include <stdint.h>

namespace kvx::sim {

inline constexpr uint8_t kDeviceCmdIdentify = 0x49;  // "I"
inline constexpr uint8_t kDeviceCmdAcquire = 0x41;   // "A"
inline constexpr uint8_t kDeviceCmdChecksum = 0x43;  // "C"
inline constexpr uint8_t kDeviceCmdQuit = 0x51;      // "Q"
inline constexpr char kDeviceIdentification[] = "KVX_MORDELIN_V1";
inline constexpr size_t kDeviceIdentificationLength = sizeof kDeviceIdentification - 1;
inline constexpr size_t kDeviceBlockSize = 1024;
inline constexpr size_t kDevicePacketSize = 7;

inline constexpr uint8_t kDeviceTriggerManual = 1;
inline constexpr uint8_t kDeviceTriggerCompare = 2;
inline constexpr uint8_t kDeviceTriggerEdge = 3;
inline constexpr uint8_t kDeviceEdgeFalling = 1;
inline constexpr uint8_t kDeviceEdgeRising = 2;

// Sampling rates by frequency code 1..4, and the largest buffer (size code 6).
inline constexpr uint32_t kDeviceRatesHz[] = {2'000'000, 200'000, 20'000, 2'000};
inline constexpr uint8_t kDeviceRateCount = 4;
inline constexpr uint8_t kDeviceSizeCount = 6;
inline constexpr uint32_t kDeviceMaxSamples = 1024u << (kDeviceSizeCount - 1);

// A sound acquire packet, decoded.
struct DeviceAcquire {
  uint8_t Mode = kDeviceTriggerManual;  // kDeviceTrigger...
  uint8_t First = 0;                    // Compare: 0xFF; Edge: the device bit of the edge channel
  uint8_t Second = 0;    // Compare: the pattern in the device's bit order; Edge: kDeviceEdge...
  uint8_t RateCode = 1;  // 1..4
  uint8_t SizeCode = 1;  // 1..6

  constexpr uint32_t RateHz() const { return kDeviceRatesHz[RateCode - 1]; }
  constexpr uint32_t Samples() const { return 1024u << (SizeCode - 1); }
  constexpr uint8_t Blocks() const { return static_cast<uint8_t>(Samples() / kDeviceBlockSize); }
};

enum class DeviceAction : uint8_t {
  None,           // nothing to do: the device carries on with what it was sending
  Identify,       // send the identification
  PacketStarted,  // an acquire packet begins: stop sending
  Arm,            // a sound packet: wait for the trigger, then capture (Request says how)
  SendBlock,      // send block Block of the capture
  SendChecksum,   // send the CRC-8 of the capture
  Quit,           // stop sending, stop waiting for a trigger
};

struct DeviceStep {
  DeviceAction Action = DeviceAction::None;
  uint8_t Block = 0;
  DeviceAcquire Request{};
};

class DeviceProtocol {
 public:
  enum class Phase : uint8_t { Idle, Packet, Armed, Transfer };

  // One byte from the client.
  constexpr DeviceStep Receive(uint8_t byte) {
    if (phase_ == Phase::Packet) {
      packet_[length_++] = byte;
      if (length_ < kDevicePacketSize) return {};
      return DecodePacket();
    }
    switch (byte) {
      case kDeviceCmdIdentify: phase_ = Phase::Idle; return {DeviceAction::Identify};
      case kDeviceCmdAcquire:
        phase_ = Phase::Packet;
        packet_[0] = byte;
        length_ = 1;
        return {DeviceAction::PacketStarted};
      case kDeviceCmdChecksum:
        if (phase_ != Phase::Transfer) return {};
        return {DeviceAction::SendChecksum};
      case kDeviceCmdQuit: phase_ = Phase::Idle; return {DeviceAction::Quit};
      default:
        if (phase_ == Phase::Transfer && byte < blocks_) return {DeviceAction::SendBlock, byte};
        return {};  // anything else is not a command of this device
    }
  }

  // The host has captured the samples that the armed request asked for: from now on their
  // blocks and their checksum can be asked for. Block 0 goes out unasked; that is the host's.
  constexpr void Captured(uint8_t blocks) {
    if (phase_ != Phase::Armed) return;
    blocks_ = blocks;
    phase_ = Phase::Transfer;
  }

  // The host gave up waiting for the rest of an acquire packet: what came of it is dropped, so
  // that a stray 0x41 does not swallow the client's next commands.
  constexpr void DropPacket() {
    if (phase_ == Phase::Packet) phase_ = Phase::Idle;
  }

  constexpr Phase CurrentPhase() const { return phase_; }

 private:
  constexpr DeviceStep DecodePacket() {
    phase_ = Phase::Idle;
    DeviceAcquire request{packet_[1], packet_[2], packet_[3], packet_[4], packet_[5]};
    unsigned sum = 0;
    for (size_t i = 1; i <= 5; ++i) sum += packet_[i];
    const bool sound = static_cast<uint8_t>(sum) == packet_[6] &&
                       request.Mode >= kDeviceTriggerManual && request.Mode <= kDeviceTriggerEdge &&
                       request.RateCode >= 1 && request.RateCode <= kDeviceRateCount &&
                       request.SizeCode >= 1 && request.SizeCode <= kDeviceSizeCount;
    if (!sound) return {};
    if (request.Mode == kDeviceTriggerEdge &&
        (request.First > 7 ||
         (request.Second != kDeviceEdgeFalling && request.Second != kDeviceEdgeRising)))
      return {};
    phase_ = Phase::Armed;
    return {DeviceAction::Arm, 0, request};
  }

  Phase phase_ = Phase::Idle;
  uint8_t packet_[kDevicePacketSize]{};
  size_t length_ = 0;
  uint8_t blocks_ = 0;
};

}  // namespace kvx::sim
