/*
 * Passes each client byte to the shared protocol state machine, turns the resulting action into
 * the bytes to send, and alters that answer according to the chosen fault. An arm request searches
 * the simulated target for the trigger from where the previous capture ended. It then fills the
 * capture buffer, computes its CRC-8 and tells the protocol the block count before block 0 goes
 * out. Later block and checksum requests read that stored buffer, which stays unchanged until the
 * next arm.
 */
#include "sim/device_model.h"

#include <algorithm>

#include "device/crc8.h"
#include "device/protocol.h"
#include "settings/capture_settings.h"
#include "sim/target_signals.h"

namespace kvx::sim {

namespace {

// FaultFromName matches these names exactly, and AllFaults reports the entries in this order.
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

// These stop the build if the freestanding protocol header's own copies of the constants ever
// differ from the client's.
static_assert(kDeviceRateCount == kFrequencyCount && kDeviceSizeCount == kBufferSizeCount &&
              kDeviceMaxSamples == kBufferSizes[kBufferSizeCount - 1]);
static_assert(kDeviceCmdIdentify == CmdIdentify && kDeviceCmdAcquire == CmdAcquire &&
              kDeviceCmdChecksum == CmdChecksum && kDeviceCmdQuit == CmdQuit &&
              kDeviceBlockSize == kBlockSize && kDevicePacketSize == kAcquireCommandSize);
static_assert(IdentificationString ==
              std::string_view(kDeviceIdentification, kDeviceIdentificationLength));
// How far ahead the device looks for its trigger; a condition the target never shows within
// this many samples is taken as one that never comes.
constexpr std::uint64_t kTriggerSearchLimit = 4 * kFrameLength;
// It overwrites the final character, so the answer keeps its full length.
constexpr std::uint8_t kWrongIdentificationLastChar = '0';
// This is taken off the last block's 1024 bytes, leaving 924.
constexpr std::size_t kShortBlockMissing = 100;
// XOR with a non-zero value always changes the checksum.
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
  // It returns before the protocol sees the byte, so the protocol's phase never moves.
  if (fault_ == Fault::Silence) return std::nullopt;
  const DeviceStep step = protocol_.Receive(byte);
  switch (step.Action) {
    case DeviceAction::None: return std::nullopt;
    case DeviceAction::Identify: {
      DeviceAnswer answer{IdentificationText()};
      if (fault_ == Fault::WrongIdentification) answer.Bytes.back() = kWrongIdentificationLastChar;
      if (fault_ == Fault::IdentificationCrLf)
        answer.Bytes.insert(answer.Bytes.end(), {'\r', '\n'});
      if (fault_ == Fault::ShortIdentification) answer.Bytes.pop_back();
      return answer;
    }
    case DeviceAction::PacketStarted:
    // An empty answer still replaces whatever is left unsent, so both stop a transfer in progress.
    case DeviceAction::Quit: return DeviceAnswer{};
    case DeviceAction::Arm: return Arm(step.Request);
    case DeviceAction::SendBlock: return Block(step.Block);
    case DeviceAction::SendChecksum:
      // It is empty rather than nullopt, so any unsent bytes are dropped as well.
      if (fault_ == Fault::NoCrc) return DeviceAnswer{};
      return DeviceAnswer{
          {fault_ == Fault::WrongCrc ? static_cast<std::uint8_t>(crc_ ^ kWrongCrcFlip) : crc_}};
  }
  // This is reached only for an action value outside the listed enumerators.
  return std::nullopt;
}

std::optional<DeviceAnswer> DeviceModel::Arm(const DeviceAcquire& request) {
  // With nullopt the protocol stays Armed, so block and checksum requests are ignored until the
  // next packet or quit.
  if (fault_ == Fault::NeverTrigger) return std::nullopt;
  const std::optional<std::uint64_t> trigger =
      FindTrigger(request.Mode, request.First, request.Second);
  if (!trigger) return std::nullopt;  // the target never shows the condition

  // Order matters: the buffer and CRC must exist before Captured moves the protocol to Transfer.
  // Size code 3, for example, gives 4096 samples in 4 blocks.
  const std::uint32_t samples = request.Samples();
  capture_.resize(samples);
  for (std::uint32_t i = 0; i < samples; ++i) capture_[i] = ByteAt(*trigger + i);
  crc_ = Crc8(capture_);
  blockCount_ = request.Blocks();
  // The next arm searches from just past this capture.
  signalPosition_ = *trigger + samples;
  ++captures_;
  protocol_.Captured(blockCount_);

  DeviceAnswer answer = Block(0);
  // The delay is the time the capture takes: 1024 samples at 2 MHz give 512 µs, and 32768 at 2 kHz
  // give about 16.4 s.
  answer.Delay = std::chrono::microseconds(std::uint64_t{samples} * 1'000'000u / request.RateHz());
  return answer;
}

std::optional<std::uint64_t> DeviceModel::FindTrigger(std::uint8_t mode, std::uint8_t first,
                                                      std::uint8_t second) const {
  const std::uint64_t start = signalPosition_;
  // Manual triggers at once, from the current position.
  if (mode == kDeviceTriggerManual) return start;
  // Starting at start+1 keeps i-1 at or after start for the edge test. The limit bounds the
  // search, so a condition that never shows gives nullopt.
  for (std::uint64_t i = start + 1; i < start + kTriggerSearchLimit; ++i) {
    const std::uint8_t now = ByteAt(i);
    if (mode == kDeviceTriggerCompare) {
      // Compare matches the whole byte against second; first is not consulted.
      if (now == second) return i;
      continue;
    }
    const bool was = (ByteAt(i - 1) >> first) & 1u;
    const bool is = (now >> first) & 1u;
    // This accepts a change to high when rising is asked for, or to low otherwise. A constant byte
    // never changes, so edge mode then never triggers.
    if (was != is && is == (second == kDeviceEdgeRising)) return i;
  }
  return std::nullopt;
}

std::uint8_t DeviceModel::ByteAt(std::uint64_t index) const {
  return constantByte_ ? *constantByte_ : DeviceByteAt(index);
}

DeviceAnswer DeviceModel::Block(std::uint8_t index) const {
  // The protocol asks only for indices below the block count, and Arm asks for 0, which every
  // capture has.
  const auto begin = capture_.begin() + static_cast<std::ptrdiff_t>(index * kBlockSize);
  std::size_t length = kBlockSize;
  const bool last = index + 1 == blockCount_;
  DeviceAnswer answer;
  // Only the last block is cut: to 924 bytes for a short block, or to 512 bytes followed by a dead
  // line for a hang-up.
  if (last && fault_ == Fault::ShortBlock) length -= kShortBlockMissing;
  if (last && fault_ == Fault::HangUp) {
    length /= 2;
    answer.HangUpAfter = true;
  }
  answer.Bytes.assign(begin, begin + static_cast<std::ptrdiff_t>(length));
  return answer;
}

}  // namespace kvx::sim
