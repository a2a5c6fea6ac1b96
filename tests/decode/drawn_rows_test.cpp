// Which rows of a decoder are drawn, and on which channel: its data rows (else its commands,
// else its first row of neither bits nor warnings) on the channels that carry them, a stacked
// decoder on the lower one's data channel, else the first assigned one.
#include "decode/drawn_rows.h"

#include <gtest/gtest.h>

#include "decode/engine.h"

namespace kvx::decode {
namespace {

struct Expected {
  std::string Row;
  int Channel;
};

struct Case {
  std::string Stack;  // bottom decoder
  std::map<std::string, int> Channels;
  std::string Upper;
  std::vector<Expected> Drawn;  // "decoder/row" on channel
};

TEST(DrawnRows, DataRowsOnTheChannelsThatCarryThem) {
  ASSERT_EQ(StartEngine(), "");
  const Case cases[] = {
      {"uart", {{"rx", 2}, {"tx", 5}}, "", {{"uart/rx-data", 2}, {"uart/tx-data", 5}}},
      {"uart", {{"tx", 4}}, "", {{"uart/tx-data", 4}}},  // nothing of the rx it does not read
      {"uart", {{"rx", 0}}, "", {{"uart/rx-data", 0}}},
      {"spi",
       {{"clk", 0}, {"mosi", 1}, {"miso", 2}, {"cs", 3}},
       "spiflash",
       {{"spi/miso-data", 2}, {"spi/mosi-data", 1}, {"spiflash/commands", 1}}},
      {"i2c", {{"scl", 6}, {"sda", 7}}, "eeprom24xx", {{"i2c/addr-data", 7}, {"eeprom24xx/ops", 7}}},
      {"timing", {{"data", 3}}, "", {{"timing/", 3}}},
      {"can", {{"can_rx", 2}}, "", {{"can/fields", 2}}},  // never its bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stack);
    const std::optional<DecoderInfo> bottom = FindDecoder(c.Stack);
    ASSERT_TRUE(bottom);
    std::optional<DecoderInfo> upper;
    DecoderEntry entry;
    entry.Decoder = {c.Stack, c.Channels, {}};
    std::vector<std::string> names{c.Stack};
    if (!c.Upper.empty()) {
      upper = FindDecoder(c.Upper);
      ASSERT_TRUE(upper);
      entry.Upper = StackedDecoder{c.Upper, {}, {}};
      names.push_back(c.Upper);
    }
    const std::vector<DrawnRow> drawn = DrawnRows(entry, names, *bottom, upper ? &*upper : nullptr);
    ASSERT_EQ(drawn.size(), c.Drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const DecoderInfo& info = drawn[i].Decoder == c.Stack ? *bottom : *upper;
      const std::string row = drawn[i].Decoder + "/" +
                              (c.Drawn[i].Row.back() == '/' ? std::string()
                                                            : info.Rows.at(drawn[i].Row).Id);
      EXPECT_EQ(row, c.Drawn[i].Row);
      EXPECT_EQ(drawn[i].Channel, c.Drawn[i].Channel) << row;
      if (c.Drawn[i].Row.back() == '/') {
        EXPECT_EQ(drawn[i].Row, 0) << "the first row";
      }
    }
  }
}

TEST(DrawnRows, RowsChosenInsteadOfTheDefaultOnes) {
  ASSERT_EQ(StartEngine(), "");
  const std::optional<DecoderInfo> uart = FindDecoder("uart");
  ASSERT_TRUE(uart);
  DecoderEntry entry{{"uart", {{"rx", 2}, {"tx", 5}}, {}}, std::nullopt, true, {"tx-warnings", "rx-data"}, {}};
  EXPECT_EQ(ChosenRows(entry, false, *uart), (std::vector<std::string>{"tx-warnings", "rx-data"}));
  const std::vector<DrawnRow> drawn = DrawnRows(entry, {"uart"}, *uart, nullptr);
  ASSERT_EQ(drawn.size(), 2u);
  // In the decoder's order of rows, each on its channel.
  EXPECT_EQ(uart->Rows.at(static_cast<std::size_t>(drawn[0].Row)).Id, "rx-data");
  EXPECT_EQ(drawn[0].Channel, 2);
  EXPECT_EQ(uart->Rows.at(static_cast<std::size_t>(drawn[1].Row)).Id, "tx-warnings");
  EXPECT_EQ(drawn[1].Channel, 5);
}

}  // namespace
}  // namespace kvx::decode
