#include "sim/device_model.h"

#include <algorithm>

#include "device/crc8.h"
#include "device/protocol.h"
#include "settings/capture_settings.h"
#include "sim/target_signals.h"

namespace kvx::sim {

namespace {

constexpr FaultInfo kFaults[] = {
    {Fault::None, "none", "a sound device"},
    {Fault::Silence, "silence", "never answers"},
    {Fault::WrongIdentification, "wrong-id", "answers with a wrong identification"},
    {Fault::IdentificationCrLf, "id-crlf", "sends a line end after the identification"},
    {Fault::ShortIdentification, "short-id", "sends only 14 characters of identification"},
    {Fault::NeverTrigger, "never-trigger", "never triggers"},
    {Fault::ShortBlock, "short-block", "the last block stops short"},
    {Fault::WrongCrc, "wrong-crc", "sends a wrong checksum"},
    {Fault::NoCrc, "no-crc", "sends no checksum"},
    {Fault::HangUp, "hang-up", "the line goes dead half way through the last block"},
};

constexpr std::uint32_t kFrequencyHz[] = {2'000'000, 200'000, 20'000, 2'000};
// How far ahead the device looks for its trigger; a condition the target never shows within
// this many samples is taken as one that never comes.
constexpr std::uint64_t kTriggerSearchLimit = 4 * kFrameLength;
constexpr std::uint8_t kWrongIdentificationLastChar = '0';
constexpr std::size_t kShortBlockMissing = 100;
constexpr std::uint8_t kWrongCrcFlip = 0x5A;

std::uint8_t DeviceByteAt(std::uint64_t index) {
  return ReorderDeviceSample(TargetSample(index));  // the reordering is its own inverse
}

std::vector<std::uint8_t> IdentificationText() {
  return {IdentificationString.begin(), IdentificationString.end()};
}

}  // namespace

std::span<const FaultInfo> AllFaults() { return kFaults; }

std::optional<Fault> FaultFromName(std::string_view name) {
  for (const FaultInfo& info : kFaults)
    if (info.Name == name) return info.Mode;
  return std::nullopt;
}

std::optional<DeviceAnswer> DeviceModel::Receive(std::uint8_t byte) {
  if (fault_ == Fault::Silence) return std::nullopt;
  if (phase_ == Phase::Packet) {
    packet_[packetLength_++] = byte;
    if (packetLength_ < packet_.size()) return std::nullopt;
    return HandlePacket();
  }
  switch (byte) {
    case CmdIdentify: {
      phase_ = Phase::Idle;
      DeviceAnswer answer{IdentificationText()};
      if (fault_ == Fault::WrongIdentification) answer.Bytes.back() = kWrongIdentificationLastChar;
      if (fault_ == Fault::IdentificationCrLf)
        answer.Bytes.insert(answer.Bytes.end(), {'\r', '\n'});
      if (fault_ == Fault::ShortIdentification) answer.Bytes.pop_back();
      return answer;
    }
    case CmdAcquire:
      phase_ = Phase::Packet;
      packet_[0] = byte;
      packetLength_ = 1;
      return DeviceAnswer{};
    case CmdChecksum:
      if (phase_ != Phase::Transfer) return std::nullopt;
      if (fault_ == Fault::NoCrc) return DeviceAnswer{};
      return DeviceAnswer{
          {fault_ == Fault::WrongCrc ? static_cast<std::uint8_t>(crc_ ^ kWrongCrcFlip) : crc_}};
    case CmdQuit: phase_ = Phase::Idle; return DeviceAnswer{};
    default:
      if (phase_ == Phase::Transfer && byte < blockCount_) return Block(byte);
      return std::nullopt;  // anything else is not a command of this device
  }
}

std::optional<DeviceAnswer> DeviceModel::HandlePacket() {
  phase_ = Phase::Idle;
  const std::uint8_t mode = packet_[1];
  const std::uint8_t frequency = packet_[4];
  const std::uint8_t size = packet_[5];
  unsigned sum = 0;
  for (std::size_t i = 1; i <= 5; ++i) sum += packet_[i];
  const bool sound = static_cast<std::uint8_t>(sum) == packet_[6] && mode >= kWireTriggerManual &&
                     mode <= kWireTriggerEdge && frequency >= 1 && frequency <= kFrequencyCount &&
                     size >= 1 && size <= kBufferSizeCount;
  if (!sound) return std::nullopt;
  if (mode == kWireTriggerEdge &&
      (packet_[2] > 7 || (packet_[3] != kWireEdgeFalling && packet_[3] != kWireEdgeRising)))
    return std::nullopt;

  phase_ = Phase::Armed;
  if (fault_ == Fault::NeverTrigger) return std::nullopt;
  const std::optional<std::uint64_t> trigger = FindTrigger(mode, packet_[2], packet_[3]);
  if (!trigger) return std::nullopt;  // the target never shows the condition

  const std::uint32_t samples = kBufferSizes[size - 1];
  capture_.resize(samples);
  for (std::uint32_t i = 0; i < samples; ++i) capture_[i] = ByteAt(*trigger + i);
  crc_ = Crc8(capture_);
  blockCount_ = static_cast<std::uint8_t>(samples / kBlockSize);
  signalPosition_ = *trigger + samples;
  ++captures_;
  phase_ = Phase::Transfer;

  DeviceAnswer answer = Block(0);
  answer.Delay =
      std::chrono::microseconds(std::uint64_t{samples} * 1'000'000u / kFrequencyHz[frequency - 1]);
  return answer;
}

std::optional<std::uint64_t> DeviceModel::FindTrigger(std::uint8_t mode, std::uint8_t first,
                                                      std::uint8_t second) const {
  const std::uint64_t start = signalPosition_;
  if (mode == kWireTriggerManual) return start;
  for (std::uint64_t i = start + 1; i < start + kTriggerSearchLimit; ++i) {
    const std::uint8_t now = ByteAt(i);
    if (mode == kWireTriggerCompare) {
      if (now == second) return i;
      continue;
    }
    const bool was = (ByteAt(i - 1) >> first) & 1u;
    const bool is = (now >> first) & 1u;
    if (was != is && is == (second == kWireEdgeRising)) return i;
  }
  return std::nullopt;
}

std::uint8_t DeviceModel::ByteAt(std::uint64_t index) const {
  return constantByte_ ? *constantByte_ : DeviceByteAt(index);
}

DeviceAnswer DeviceModel::Block(std::uint8_t index) const {
  const auto begin = capture_.begin() + static_cast<std::ptrdiff_t>(index * kBlockSize);
  std::size_t length = kBlockSize;
  const bool last = index + 1 == blockCount_;
  DeviceAnswer answer;
  if (last && fault_ == Fault::ShortBlock) length -= kShortBlockMissing;
  if (last && fault_ == Fault::HangUp) {
    length /= 2;
    answer.HangUpAfter = true;
  }
  answer.Bytes.assign(begin, begin + static_cast<std::ptrdiff_t>(length));
  return answer;
}

}  // namespace kvx::sim
