#include "sim/device_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/crc8.h"
#include "device/protocol.h"
#include "sim/target_signals.h"

namespace kvx::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds the bytes one by one and returns the last answer the device gave (nullopt: none).
std::optional<DeviceAnswer> Send(DeviceModel& device, const Bytes& bytes) {
  std::optional<DeviceAnswer> last;
  for (const std::uint8_t b : bytes)
    if (std::optional<DeviceAnswer> answer = device.Receive(b)) last = std::move(answer);
  return last;
}

Bytes Packet(const CaptureSettings& settings, const TriggerLevelArray& levels = {},
             std::int32_t edgeChannel = 0) {
  const AcquireCommand packet = BuildAcquireCommand(settings, levels, edgeChannel);
  return {packet.begin(), packet.end()};
}

// What the device ends up sending in reply: a later answer replaces an earlier one.
Bytes Wire(DeviceModel& device, const Bytes& bytes) {
  const std::optional<DeviceAnswer> answer = Send(device, bytes);
  return answer ? answer->Bytes : Bytes{};
}

TEST(TargetSignals, PauseIsAllLowAndEveryChannelRisesAndFallsInEachBurst) {
  for (std::uint64_t frame = 0; frame < 3; ++frame) {
    const std::uint64_t start = frame * kFrameLength;
    for (std::uint64_t i = 0; i < kPauseLength; ++i) ASSERT_EQ(TargetSample(start + i), 0);
    for (int k = 0; k < kChannelCount; ++k) {
      bool rises = false, falls = false;
      for (std::uint64_t i = start + kPauseLength + 1; i < start + kFrameLength; ++i) {
        const bool was = TargetSample(i - 1) & ChannelMask(k);
        const bool is = TargetSample(i) & ChannelMask(k);
        rises = rises || (!was && is);
        falls = falls || (was && !is);
      }
      EXPECT_TRUE(rises && falls) << "channel " << k + 1 << " frame " << frame;
    }
  }
}

TEST(TargetSignals, UartChannelCarriesTheTextAsAReceiverReadsIt) {
  // An 8N1 receiver on channel 1 from the start of a pause, as a capture on the default trigger
  // starts: it waits for a falling edge, reads each bit in its middle and wants the stop bit
  // high. The pauses in between are breaks it reads as such (all zero, stop bit low).
  const auto line = [](std::uint64_t i) { return (TargetSample(i) & ChannelMask(0)) != 0; };
  std::string text;
  int breaks = 0;
  const std::uint64_t end = 3 * kFrameLength;
  for (std::uint64_t i = 1; i + 10 * kUartBitLength < end; ++i) {
    if (!line(i - 1) || line(i)) continue;  // no falling edge
    std::uint8_t character = 0;
    for (std::uint64_t bit = 0; bit < 8; ++bit)
      if (line(i + kUartBitLength * (bit + 1) + kUartBitLength / 2))
        character = static_cast<std::uint8_t>(character | (1u << bit));
    const bool stop = line(i + kUartBitLength * 9 + kUartBitLength / 2);
    if (stop) {
      text.push_back(static_cast<char>(character));
    } else {
      EXPECT_EQ(character, 0) << "a framing error at sample " << i;
      ++breaks;
    }
    i += kUartBitLength * 9;
    while (i < end && !line(i)) ++i;  // to the end of a break
  }
  std::string expected;
  const std::string once = kUartText;
  while (expected.size() < text.size()) expected += once;
  EXPECT_EQ(text.size(), 3 * (kFrameLength - kPauseLength) / kUartSlotLength);
  EXPECT_EQ(text, expected.substr(0, text.size()));
  EXPECT_EQ(breaks, 2);  // the pauses of frames 2 and 3
}

TEST(DeviceModel, IdentifiesItselfAndSendsBlocksAndChecksumOfOneCapture) {
  DeviceModel device;
  const std::optional<DeviceAnswer> id = Send(device, {CmdIdentify});
  ASSERT_TRUE(id);
  EXPECT_EQ(std::string(id->Bytes.begin(), id->Bytes.end()), IdentificationString);

  const std::optional<DeviceAnswer> block0 = Send(device, Packet({0, 4096, Manual, "COM1"}));
  ASSERT_TRUE(block0);
  const Bytes& capture = device.LastCapture();
  ASSERT_EQ(capture.size(), 4096u);
  EXPECT_EQ(block0->Bytes, Bytes(capture.begin(), capture.begin() + 1024));
  EXPECT_EQ(block0->Delay, std::chrono::microseconds(2048));  // 4096 samples at 2 MHz

  for (const std::uint8_t k : {2, 1, 3, 3}) {
    const std::optional<DeviceAnswer> block = Send(device, {k});
    ASSERT_TRUE(block) << int{k};
    EXPECT_EQ(block->Bytes, Bytes(capture.begin() + k * 1024, capture.begin() + (k + 1) * 1024));
  }
  EXPECT_FALSE(Send(device, {4}));  // no such block: the device goes on with what it sends
  const std::optional<DeviceAnswer> crc = Send(device, {CmdChecksum});
  ASSERT_TRUE(crc);
  EXPECT_EQ(crc->Bytes, Bytes{Crc8(capture)});

  // Quit stops whatever is being sent; afterwards blocks and checksum are not answered.
  const std::optional<DeviceAnswer> quit = Send(device, {CmdQuit});
  ASSERT_TRUE(quit);
  EXPECT_TRUE(quit->Bytes.empty());
  EXPECT_TRUE(Wire(device, {1}).empty());
  EXPECT_TRUE(Wire(device, {CmdChecksum}).empty());
}

TEST(DeviceModel, IgnoresPacketsWithABadCheckByteOrUnknownCodes) {
  Bytes bad = Packet({0, 1024, Manual, "COM1"});
  bad[6] ^= 1;
  const Bytes cases[] = {
      bad,
      Packet({7, 1024, Manual, "COM1"}),  // frequency code 0
      Packet({0, 1000, Manual, "COM1"}),  // size code 0
      {0x41, 0x05, 0xFF, 0xFF, 0x01, 0x01, 0x05},  // mode code 5
      {0x41, 0x03, 0x09, 0x01, 0x01, 0x01, 0x0F},  // edge on bit 9
      {0x41, 0x03, 0x01, 0x03, 0x01, 0x01, 0x09},  // edge code 3
  };
  for (const Bytes& packet : cases) {
    DeviceModel device;
    EXPECT_TRUE(Wire(device, packet).empty());
    EXPECT_EQ(device.CapturesTaken(), 0);
    // Nothing was taken for data: the device still answers a sound packet afterwards.
    EXPECT_EQ(Wire(device, Packet({0, 1024, Manual, "COM1"})).size(), 1024u);
  }
}

TEST(DeviceModel, TriggersOnTheDefaultPatternAndOnEveryEdge) {
  DeviceModel device;
  // Auto CMP with every channel low.
  ASSERT_EQ(Wire(device, Packet({0, 1024, AutoCmp, "COM1"})).size(), 1024u);
  EXPECT_EQ(device.LastCapture().front(), 0x00);

  // Compare with a pattern that the target shows: the first sample matches it.
  TriggerLevelArray levels{};
  levels[1] = 1;  // channel 2 (SPI select) high, everything else low
  ASSERT_EQ(Wire(device, Packet({0, 1024, AutoCmp, "COM1"}, levels)).size(), 1024u);
  EXPECT_EQ(ReorderDeviceSample(device.LastCapture().front()), ChannelMask(1));

  for (std::int32_t channel = 0; channel < kChannelCount; ++channel)
    for (const int rising : {0, 1}) {
      TriggerLevelArray edge{};
      edge[static_cast<std::size_t>(channel)] = rising;
      const int before = device.CapturesTaken();
      ASSERT_EQ(Wire(device, Packet({0, 1024, AutoEdge, "COM1"}, edge, channel)).size(), 1024u)
          << channel << " " << rising;
      EXPECT_EQ(device.CapturesTaken(), before + 1);
      // The capture starts at the sample after the edge: the channel is at its new level.
      const Sample first = ReorderDeviceSample(device.LastCapture().front());
      EXPECT_EQ((first & ChannelMask(channel)) != 0, rising == 1) << channel;
    }
}

TEST(DeviceModel, APatternTheTargetNeverShowsNeverTriggers) {
  DeviceModel device;
  TriggerLevelArray levels;
  levels.fill(1);  // every channel high at once: never on this target
  EXPECT_TRUE(Wire(device, Packet({0, 1024, AutoCmp, "COM1"}, levels)).empty());
  EXPECT_EQ(device.CapturesTaken(), 0);
}

TEST(DeviceModel, AConstantTargetGivesThatByteThroughoutAndTriggersOnlyOnItsOwnPattern) {
  DeviceModel device(Fault::None, 0xFF);
  Send(device, Packet({0, 2048, Manual, "COM1"}));
  EXPECT_EQ(device.LastCapture(), Bytes(2048, 0xFF));
  EXPECT_EQ(Wire(device, {CmdChecksum}), Bytes{Crc8(Bytes(2048, 0xFF))});

  TriggerLevelArray high;
  high.fill(1);
  EXPECT_EQ(Wire(device, Packet({0, 1024, AutoCmp, "COM1"}, high)), Bytes(1024, 0xFF));
  EXPECT_TRUE(Wire(device, Packet({0, 1024, AutoCmp, "COM1"})).empty());  // all low: never
  EXPECT_EQ(device.CapturesTaken(), 2);
}

TEST(DeviceModel, FaultModes) {
  const auto text = [](const std::optional<DeviceAnswer>& answer) {
    return answer ? std::string(answer->Bytes.begin(), answer->Bytes.end()) : std::string("-");
  };
  EXPECT_EQ(text(Send(*std::make_unique<DeviceModel>(Fault::Silence), {CmdIdentify})), "-");
  EXPECT_EQ(text(Send(*std::make_unique<DeviceModel>(Fault::WrongIdentification), {CmdIdentify})),
            "KVX_MORDELIN_V0");
  EXPECT_EQ(text(Send(*std::make_unique<DeviceModel>(Fault::IdentificationCrLf), {CmdIdentify})),
            "KVX_MORDELIN_V1\r\n");
  EXPECT_EQ(text(Send(*std::make_unique<DeviceModel>(Fault::ShortIdentification), {CmdIdentify})),
            "KVX_MORDELIN_V");

  DeviceModel never(Fault::NeverTrigger);
  EXPECT_TRUE(Wire(never, Packet({0, 1024, Manual, "COM1"})).empty());
  EXPECT_TRUE(Wire(never, {0}).empty());

  DeviceModel shortBlock(Fault::ShortBlock);
  EXPECT_EQ(Send(shortBlock, Packet({0, 2048, Manual, "COM1"}))->Bytes.size(), 1024u);
  EXPECT_LT(Send(shortBlock, {1})->Bytes.size(), 1024u);

  DeviceModel wrongCrc(Fault::WrongCrc);
  Send(wrongCrc, Packet({0, 1024, Manual, "COM1"}));
  EXPECT_NE(Send(wrongCrc, {CmdChecksum})->Bytes, Bytes{Crc8(wrongCrc.LastCapture())});

  DeviceModel noCrc(Fault::NoCrc);
  Send(noCrc, Packet({0, 1024, Manual, "COM1"}));
  EXPECT_TRUE(Send(noCrc, {CmdChecksum})->Bytes.empty());

  DeviceModel hangUp(Fault::HangUp);
  const std::optional<DeviceAnswer> half = Send(hangUp, Packet({0, 1024, Manual, "COM1"}));
  EXPECT_EQ(half->Bytes.size(), 512u);
  EXPECT_TRUE(half->HangUpAfter);

  for (const FaultInfo& info : AllFaults()) EXPECT_EQ(FaultFromName(info.Name), info.Mode);
  EXPECT_FALSE(FaultFromName("bogus"));
}

}  // namespace
}  // namespace kvx::sim
