/*
 * Checks the pure protocol helpers one at a time: the seven-byte acquire packet, the two trigger
 * bytes, the mapping of channel indices to device bits, the reordering of device samples into
 * stored bit order, the transfer timeout per buffer size, the identification check and the
 * checksum error text. Packets are compared as hex text through HexBytes. The trigger and
 * reordering tests also check that both use the same channel numbering, so a change to one mapping
 * must be matched in the other.
 */
#include "device/protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_link.h"

namespace kvx {
namespace {

using testing::HexBytes;

// Turns one-based channel numbers into a zero-based level array, with 1 for high and 0 elsewhere;
// for example Levels({1, 2, 8}) sets entries 0, 1 and 7.
TriggerLevelArray Levels(std::initializer_list<int> highChannels) {
  TriggerLevelArray levels{};
  for (const int channel : highChannels) levels[static_cast<std::size_t>(channel - 1)] = 1;
  return levels;
}

// Bytes three and four are the trigger bytes. In manual mode they are FF FF. In compare mode they
// are FF and the OR of the high channels' device bits: channels 1, 2 and 8 give 0x02 | 0x01 | 0x40
// = 0x43. In edge mode they are the device bit and the direction: index 4 rising gives 05 02. The
// last rows feed values outside the normal ranges, so mode 7 encodes like manual, and an edge
// channel of 8 or -1 gives bit 0 and direction 1 even with every level high.
TEST(AcquireCommand, Packets) {
  struct Case {
    const char* name;
    CaptureSettings settings;
    TriggerLevelArray levels;
    std::int32_t edgeChannel;
    const char* bytes;
  } cases[] = {
      {"compare, channel 1 high", {0, 1024, AutoCmp, "COM1"}, Levels({1}), 0,
       "41 02 FF 02 01 01 05"},
      {"manual, 2 kHz, 32768", {3, 32768, Manual, "COM1"}, Levels({}), 0,
       "41 01 FF FF 04 06 09"},
      {"edge on channel 5 rising", {1, 4096, AutoEdge, "COM1"}, Levels({5}), 4,
       "41 03 05 02 02 03 0F"},
      {"compare, channels 1, 2, 8 high", {2, 8192, AutoCmp, "COM1"}, Levels({1, 2, 8}), 0,
       "41 02 FF 43 03 04 4B"},
      // Values a capture file may bring.
      {"mode 7 as manual", {0, 1024, 7, "COM1"}, Levels({1, 2}), 3, "41 01 FF FF 01 01 01"},
      {"frequency 9", {9, 2048, Manual, "COM1"}, Levels({}), 0, "41 01 FF FF 00 02 01"},
      {"size 1000", {0, 1000, Manual, "COM1"}, Levels({}), 0, "41 01 FF FF 01 00 00"},
      {"size 65536", {1, 65536, AutoCmp, "COM1"}, Levels({}), 0, "41 02 FF 00 02 00 03"},
      {"edge channel 8", {0, 1024, AutoEdge, "COM1"}, Levels({1, 2, 3, 4, 5, 6, 7, 8}), 8,
       "41 03 00 01 01 01 06"},
      {"edge channel -1", {0, 1024, AutoEdge, "COM1"}, Levels({1, 2, 3, 4, 5, 6, 7, 8}), -1,
       "41 03 00 01 01 01 06"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HexBytes(BuildAcquireCommand(c.settings, c.levels, c.edgeChannel)), c.bytes)
        << c.name;
}

TEST(AcquireCommand, EdgeTriggerNamesEachChannelsDeviceBitAndDirection) {
  // Neighbouring channels swap within each pair. The direction byte is 1 when the channel's level
  // is 0 and 2 when it is non-zero.
  const int expectedBit[kChannelCount] = {1, 0, 3, 2, 5, 4, 7, 6};
  for (std::int32_t channel = 0; channel < kChannelCount; ++channel) {
    TriggerLevelArray levels{};
    EXPECT_EQ(EncodeTrigger(AutoEdge, levels, channel),
              (TriggerBytes{static_cast<std::uint8_t>(expectedBit[channel]), 1}));
    levels[static_cast<std::size_t>(channel)] = 1;
    EXPECT_EQ(EncodeTrigger(AutoEdge, levels, channel),
              (TriggerBytes{static_cast<std::uint8_t>(expectedBit[channel]), 2}));
  }
  // Any non-zero level counts as high or rising.
  TriggerLevelArray odd{};
  odd[2] = -5;
  EXPECT_EQ(EncodeTrigger(AutoEdge, odd, 2), (TriggerBytes{3, 2}));
  EXPECT_EQ(EncodeTrigger(AutoCmp, odd, 0), (TriggerBytes{0xFF, 0x08}));
}

TEST(DeviceChannelBit, SwapsChannelsOfEachPairAndGivesZeroOutsideTheChannels) {
  const std::pair<std::int32_t, int> cases[] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {4, 5},
                                                {5, 4}, {6, 7}, {7, 6}, {8, 0}, {-1, 0},
                                                {1000, 0}};
  // Indices 8, -1 and 1000 lie outside the eight channels and give bit 0.
  for (const auto& [index, bit] : cases) EXPECT_EQ(DeviceChannelBit(index), bit) << index;
}

TEST(SampleReordering, Examples) {
  EXPECT_EQ(ReorderDeviceSample(0x01), 0x40);
  EXPECT_EQ(ReorderDeviceSample(0x02), 0x80);
  EXPECT_EQ(ReorderDeviceSample(0x80), 0x02);
  // 0xA5 has device bits 0, 2, 5 and 7, which move to stored bits 6, 4, 3 and 1: 0x40 + 0x10 +
  // 0x08 + 0x02 = 0x5A.
  EXPECT_EQ(ReorderDeviceSample(0xA5), 0x5A);
}

TEST(SampleReordering, FollowsTheChannelTableAndIsItsOwnInverse) {
  // Device bit b carries the channel whose stored bit is kStoredBit[b].
  const int kStoredBit[8] = {6, 7, 4, 5, 2, 3, 0, 1};
  // Builds the expected value bit by bit from the table for all 256 inputs. The table moves each
  // pair of bits to the mirrored pair position and keeps their order within the pair, so
  // reordering twice gives back the input.
  for (unsigned d = 0; d < 256; ++d) {
    unsigned expected = 0;
    for (int b = 0; b < 8; ++b)
      if (d & (1u << b)) expected |= 1u << kStoredBit[b];
    const Sample stored = ReorderDeviceSample(static_cast<std::uint8_t>(d));
    ASSERT_EQ(stored, expected) << d;
    ASSERT_EQ(ReorderDeviceSample(stored), d) << d;
  }
  // The trigger's channel numbering and the sample reordering agree.
  for (std::int32_t i = 0; i < kChannelCount; ++i)
    EXPECT_EQ(ReorderDeviceSample(static_cast<std::uint8_t>(1u << DeviceChannelBit(i))),
              ChannelMask(i));
}

TEST(TransferTimeout, TicksPerBufferSize) {
  // The pairs fit 10 + 10 × (size / 1024) with integer division; for example, 8192 gives 90 and
  // 999 gives 10.
  const std::pair<std::uint32_t, std::int32_t> cases[] = {
      {1024, 20}, {2048, 30}, {4096, 50}, {8192, 90}, {16384, 170}, {32768, 330}, {999, 10}};
  for (const auto& [size, ticks] : cases) EXPECT_EQ(TransferTimeoutTicks(size), ticks) << size;
}

TEST(Identification, ComparesUpToTheFirstZeroByte) {
  const auto bytes = [](std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  using namespace std::string_literals;
  // The s suffix keeps the bytes after an embedded \0 in the std::string, where a plain literal
  // would end at the \0. Matching stops at the first zero byte, so junk after it passes, while
  // extra characters, a missing character, a different case or a leading zero byte all fail.
  const std::pair<std::string, bool> cases[] = {
      {"KVX_MORDELIN_V1", true},
      {"KVX_MORDELIN_V1\0"s, true},
      {"KVX_MORDELIN_V1\0junk\r\n"s, true},
      {"KVX_MORDELIN_V1\r\n", false},
      {"KVX_MORDELIN_V1 ", false},
      {"KVX_MORDELIN_V", false},
      {"KVX_MORDELIN_V2", false},
      {"kvx_mordelin_v1", false},
      {"\0KVX_MORDELIN_V1"s, false},
      {"", false},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(IsIdentification(bytes(text)), expected) << text;
}

TEST(ErrorTexts, ChecksumMismatchShowsBothValuesInDecimal) {
  // Both values are printed in decimal, so 255 appears as 255 and not as FF.
  EXPECT_EQ(CrcMismatchText(0, 255),
            "CRC checksum error.\nError code: 3\n\nCRC received: 0\nCRC counted: 255");
  EXPECT_EQ(CrcMismatchText(7, 64),
            "CRC checksum error.\nError code: 3\n\nCRC received: 7\nCRC counted: 64");
}

}  // namespace
}  // namespace kvx
