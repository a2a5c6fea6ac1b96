// The short line the Decode window's list shows for a decoder of it.
#include "decode/decoder_entry.h"

#include <gtest/gtest.h>

#include "decode/engine.h"

namespace kvx::decode {
namespace {

TEST(EntrySummary, NamesTheDecoderItsChannelsAndWhatIsNotItsDefault) {
  // The engine must start without error text before FindDecoder can be used to look up the
  // decoders below.
  ASSERT_EQ(StartEngine(), "");
  struct Case {
    DecoderEntry Entry;
    std::string Summary;
  };
  // The cases expect one-based channels, so index 0 shows as ch1. A lone channel is shown bare,
  // and two or more as name=chN. The second case's baud rate, data bits and parity fold into "9600
  // 7E1", with other options as name=value.
  const Case cases[] = {
      {{{"uart", {{"rx", 0}}, {}}, std::nullopt}, "UART ch1 115200 8N1"},
      {{{"uart",
         {{"rx", 0}, {"tx", 1}},
         {{"baudrate", std::int64_t{9600}},
          {"data_bits", std::int64_t{7}},
          {"parity", std::string("even")},
          {"format", std::string("ascii")}}},
        std::nullopt},
       "UART rx=ch1 tx=ch2 9600 7E1 format=ascii"},
      {{{"i2c", {{"scl", 6}, {"sda", 7}}, {}},
        StackedDecoder{"eeprom24xx", {}, {{"chip", std::string("microchip_24lc64")}}}},
       "I²C scl=ch7 sda=ch8 + 24xx EEPROM chip=microchip_24lc64"},
      {{{"timing", {{"data", 3}}, {}}, std::nullopt}, "Timing ch4"},
  };
  for (const Case& c : cases) {
    const std::optional<DecoderInfo> bottom = FindDecoder(c.Entry.Decoder.Id);
    ASSERT_TRUE(bottom) << c.Entry.Decoder.Id;
    std::optional<DecoderInfo> upper;
    // Upper is looked up only when the entry has a stacked decoder; otherwise EntrySummary
    // receives a null pointer for it.
    if (c.Entry.Upper) upper = FindDecoder(c.Entry.Upper->Id);
    EXPECT_EQ(EntrySummary(c.Entry, *bottom, upper ? &*upper : nullptr), c.Summary);
  }
}

}  // namespace
}  // namespace kvx::decode
