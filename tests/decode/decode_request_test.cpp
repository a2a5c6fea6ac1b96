// Reading option values, channel names and mistyped decoder ids; naming decoder instances.
#include <gtest/gtest.h>

#include "decode/channel_guess.h"
#include "decode/decode_request.h"

namespace kvx::decode {
namespace {

// ChannelName(k) and ChannelIndex round-trip for every k, and the prefix is also accepted in
// capitals. The rejects show that only ch1 to ch8 are read, exactly as written: no padding, no
// leading zero and no bare number.
TEST(DecodeRequest, ChannelNames) {
  for (int k = 0; k < kChannels; ++k) {
    EXPECT_EQ(ChannelIndex(ChannelName(k)), k);
    EXPECT_EQ(ChannelIndex("CH" + std::to_string(k + 1)), k);
  }
  for (const char* bad : {"ch0", "ch9", "ch", "1", "d0", "ch1 ", "ch01", ""})
    EXPECT_FALSE(ChannelIndex(bad)) << bad;
}

// The type of the default picks the parser, and a non-empty list restricts the result. Integers
// take decimal or 0x hex and refuse a point, words, empty text and values beyond std::int64_t.
// Listed strings match ignoring case and come back in the list's spelling.
TEST(DecodeRequest, OptionValuesByTypeAndList) {
  const DecoderOption baud{"baudrate", "Baud rate", std::int64_t{115200}, {}};
  const DecoderOption bits{"data_bits", "Data bits", std::int64_t{8},
                           {std::int64_t{5}, std::int64_t{7}, std::int64_t{8}}};
  const DecoderOption stop{"stop_bits", "Stop bits", 1.0, {0.5, 1.0, 1.5}};
  const DecoderOption ratio{"ratio", "Ratio", 0.25, {}};
  const DecoderOption parity{"parity", "Parity", std::string("none"),
                             {std::string("none"), std::string("odd")}};
  const DecoderOption label{"label", "Label", std::string(""), {}};
  struct Case {
    const DecoderOption* option;
    const char* text;
    std::optional<OptionValue> value;
  };
  // For example, 0x2580 reads as 9600, while 6 parses as an integer but is not among 5, 7 and 8,
  // so it is refused.
  const Case cases[] = {
      {&baud, "9600", std::int64_t{9600}},
      {&baud, "0x2580", std::int64_t{9600}},
      {&baud, "-1", std::int64_t{-1}},
      {&baud, "9600.0", std::nullopt},
      {&baud, "fast", std::nullopt},
      {&baud, "", std::nullopt},
      {&baud, "99999999999999999999", std::nullopt},
      {&bits, "7", std::int64_t{7}},
      {&bits, "6", std::nullopt},
      {&stop, "1.5", 1.5},
      {&stop, "2", std::nullopt},
      {&ratio, "2", 2.0},
      {&ratio, "1e-3", 0.001},
      {&ratio, "1,5", std::nullopt},
      {&parity, "ODD", std::string("odd")},
      {&parity, "even", std::nullopt},
      {&label, "Any Text", std::string("Any Text")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseOptionValue(*c.option, c.text), c.value) << c.option->Id << "=" << c.text;
  EXPECT_EQ(AllowedValuesText(baud), "an integer");
  EXPECT_EQ(AllowedValuesText(parity), "one of none, odd");
  // Listed doubles are printed in their shortest form, so 1.0 shows as 1.
  EXPECT_EQ(AllowedValuesText(stop), "one of 0.5, 1, 1.5");
  // Allowed values are checked by type as well as by number: 115200.0 equals the default, yet it
  // is a double.
  EXPECT_FALSE(IsAllowedValue(baud, 115200.0)) << "a number is not an integer";
}

// Matching ignores case, and an exact id comes first. "i2c" also brings the two ids that begin
// with it, plus i2s, one letter off; "canbus-fd" is near none of them.
TEST(DecodeRequest, ClosestIdsToAMistypedOne) {
  const std::vector<std::string> ids{"i2c", "i2cdemux", "i2cfilter", "i2s", "spi", "spiflash",
                                     "uart", "usb_signalling", "onewire_link"};
  EXPECT_EQ(ClosestIds("uatr", ids), (std::vector<std::string>{"uart"}));
  EXPECT_EQ(ClosestIds("I2C", ids).front(), "i2c");
  EXPECT_EQ(ClosestIds("i2c", ids),
            (std::vector<std::string>{"i2c", "i2cdemux", "i2cfilter", "i2s"}));
  EXPECT_EQ(ClosestIds("onewire", ids), (std::vector<std::string>{"onewire_link"}));
  EXPECT_TRUE(ClosestIds("canbus-fd", ids).empty());
  // With no close id, the message points to the command that lists the decoders instead.
  EXPECT_EQ(UnknownDecoderText("uatr", ids), "unknown decoder 'uatr' (closest: uart)");
  EXPECT_EQ(UnknownDecoderText("zzzzzz", ids),
            "unknown decoder 'zzzzzz' (korvex-cli decoders lists them)");
}

TEST(DecodeRequest, InstanceNamesNumberOnlyADecoderInSeveralPlaces) {
  // Builds stacks of bare decoder ids, with no channels or options.
  const auto stack = [](std::vector<std::string> ids) {
    DecoderStack entries;
    for (std::string& id : ids) entries.push_back({std::move(id), {}, {}});
    return entries;
  };
  using Names = std::vector<std::vector<std::string>>;
  struct Case {
    std::vector<DecoderStack> stacks;
    Names names;
  };
  // Here only a bottom id used by several stacks is numbered, counting from 1 in stack order. A
  // uart between the numbered ones keeps its bare name, and the decoders stacked above keep their
  // ids.
  const Case cases[] = {
      {{stack({"uart"})}, {{"uart"}}},
      {{stack({"i2c", "eeprom24xx"})}, {{"i2c", "eeprom24xx"}}},
      {{stack({"uart"}), stack({"spi"})}, {{"uart"}, {"spi"}}},
      {{stack({"uart"}), stack({"uart"})}, {{"uart-1"}, {"uart-2"}}},
      {{stack({"i2c", "eeprom24xx"}), stack({"uart"}), stack({"i2c", "lm75"})},
       {{"i2c-1", "eeprom24xx"}, {"uart"}, {"i2c-2", "lm75"}}},
      {{stack({"spi"}), stack({"uart"}), stack({"spi"}), stack({"spi"})},
       {{"spi-1"}, {"uart"}, {"spi-2"}, {"spi-3"}}},
      {{}, {}},
  };
  // InstanceNames takes a whole request, here with an empty filter.
  for (const Case& c : cases) EXPECT_EQ(InstanceNames({c.stacks, {}}), c.names);
}

// Remembered channels apply first, where the decoder has that id and the channel exists: rx is
// dropped for spi and channel 9 is ignored. Then each required channel without one takes the
// lowest free channel. An optional channel is guessed only when the decoder has no required ones
// and nothing is remembered.
TEST(ChannelGuess, RememberedChannelsFirstThenTheNextFree) {
  DecoderInfo spi;
  spi.Required = {{"clk", "CLK", ""}};
  spi.Optional = {{"miso", "MISO", ""}, {"mosi", "MOSI", ""}, {"cs", "CS#", ""}};
  DecoderInfo i2c;
  i2c.Required = {{"scl", "SCL", ""}, {"sda", "SDA", ""}};
  using Map = std::map<std::string, int>;
  EXPECT_EQ(GuessChannels(i2c, {}), (Map{{"scl", 0}, {"sda", 1}}));
  EXPECT_EQ(GuessChannels(i2c, {{"sda", 0}}), (Map{{"scl", 1}, {"sda", 0}}));
  EXPECT_EQ(GuessChannels(spi, {}), (Map{{"clk", 0}}));
  EXPECT_EQ(GuessChannels(spi, {{"mosi", 0}, {"cs", 3}, {"rx", 1}}),
            (Map{{"clk", 1}, {"mosi", 0}, {"cs", 3}}));
  // Two remembered ids on one channel: the first keeps it.
  EXPECT_EQ(GuessChannels(i2c, {{"scl", 4}, {"sda", 4}}), (Map{{"scl", 4}, {"sda", 0}}));
  EXPECT_EQ(GuessChannels(i2c, {{"scl", 9}}), (Map{{"scl", 0}, {"sda", 1}}));
  DecoderInfo uart;
  uart.Optional = {{"rx", "RX", ""}, {"tx", "TX", ""}};
  EXPECT_EQ(GuessChannels(uart, {}), (Map{{"rx", 0}}));
  EXPECT_EQ(GuessChannels(uart, {{"tx", 2}}), (Map{{"tx", 2}}));
  // Channels that other decoders read are left to them while others are free.
  EXPECT_EQ(GuessChannels(i2c, {}, {0}), (Map{{"scl", 1}, {"sda", 2}}));
  // A remembered channel that another decoder reads gives way too: sda's 0 is taken, so scl gets 1
  // and sda the next free channel, 3.
  EXPECT_EQ(GuessChannels(i2c, {{"sda", 0}}, {0, 2}), (Map{{"scl", 1}, {"sda", 3}}));
  EXPECT_EQ(GuessChannels(uart, {{"rx", 0}}, {0}), (Map{{"rx", 1}}));
  // With 0 to 6 taken, scl gets the one free channel, 7, and sda then falls back to the lowest of
  // the taken ones.
  EXPECT_EQ(GuessChannels(i2c, {}, {0, 1, 2, 3, 4, 5, 6}), (Map{{"scl", 7}, {"sda", 0}}))
      << "then the others";
}

}  // namespace
}  // namespace kvx::decode
