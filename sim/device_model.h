#pragma once
// The simulated analyser without any input or output: it takes the bytes the client sends and
// says what the device answers. The protocol itself is DeviceProtocol's, which the Pico firmware
// runs too; this host adds the simulated target, the capture and the fault modes. It identifies
// itself, accepts an acquire packet (a packet with a wrong check byte or an unknown code is
// ignored), triggers on the simulated target by the packet's mode, sends block 0 unasked and block
// k when asked for k, the CRC-8 of all sample bytes on the checksum command, and goes idle on quit.
// Sample bytes are in the device's bit order. A fault mode makes it misbehave in one chosen way.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sim/device_protocol.h"

namespace kvx::sim {

enum class Fault : std::uint8_t {
  None,
  Silence,              // never answers anything
  WrongIdentification,  // 15 characters, but not the identification
  IdentificationCrLf,   // the identification followed by a carriage return and a line feed
  ShortIdentification,  // only the first 14 characters of the identification
  NeverTrigger,         // takes the acquire packet and never sends a sample
  ShortBlock,           // the last block stops short of 1024 bytes
  WrongCrc,             // answers the checksum command with a wrong checksum
  NoCrc,                // does not answer the checksum command
  HangUp,               // the line goes dead half way through the last block
};

struct FaultInfo {
  Fault Mode;
  std::string_view Name;
  std::string_view Description;
};
std::span<const FaultInfo> AllFaults();
std::optional<Fault> FaultFromName(std::string_view name);

struct DeviceAnswer {
  std::vector<std::uint8_t> Bytes;     // replaces whatever of an earlier answer is still unsent
  std::chrono::microseconds Delay{0};  // before the first byte (the capture itself)
  bool HangUpAfter = false;            // the line goes dead once these bytes are out
};

class DeviceModel {
 public:
  // With a constant byte the device sees every line of its target stand still at that byte
  // (in the device's bit order) instead of the simulated circuit.
  explicit DeviceModel(Fault fault = Fault::None,
                       std::optional<std::uint8_t> constantByte = std::nullopt)
      : fault_(fault), constantByte_(constantByte) {}

  // One byte from the client. nullopt: the device carries on with what it was sending.
  std::optional<DeviceAnswer> Receive(std::uint8_t byte);

  // All sample bytes of the latest capture, in the device's bit order, whatever the fault
  // mode let through.
  const std::vector<std::uint8_t>& LastCapture() const { return capture_; }
  int CapturesTaken() const { return captures_; }

 private:
  std::optional<DeviceAnswer> Arm(const DeviceAcquire& request);
  std::optional<std::uint64_t> FindTrigger(std::uint8_t mode, std::uint8_t first,
                                           std::uint8_t second) const;
  DeviceAnswer Block(std::uint8_t index) const;
  // What the device samples at `index` of its target, in the device's bit order.
  std::uint8_t ByteAt(std::uint64_t index) const;

  Fault fault_;
  std::optional<std::uint8_t> constantByte_;
  DeviceProtocol protocol_;
  std::vector<std::uint8_t> capture_;
  std::uint8_t blockCount_ = 0;
  std::uint8_t crc_ = 0;
  int captures_ = 0;
  // Where the target's signal stands when the device is next armed: it keeps running between
  // captures, so each capture shows a different stretch.
  std::uint64_t signalPosition_ = 0;
};

}  // namespace kvx::sim
