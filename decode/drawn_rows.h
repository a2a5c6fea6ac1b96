#pragma once
// Which of a decoder's annotation rows are drawn on the diagram, and on which channel's row:
// by default its data rows (uart rx-data and tx-data, spi mosi-data and miso-data, i2c
// addr-data: the rows whose id ends in "data" or "bytes"), else its command rows (spiflash
// commands, eeprom24xx ops), else its first row that is not of bits or warnings; never a row of
// bits while it has another. A row named after one of the decoder's channels (rx-..., mosi-...)
// goes on that channel, and is not drawn while that channel is not assigned; any other goes on
// the channel that carries its data (uart rx or tx, spi mosi or miso, i2c sda), else its first
// assigned channel. A decoder stacked on another draws on the channel that carries the lower
// one's data.
#include <string>
#include <vector>

#include "decode/decoder_entry.h"

namespace kvx::decode {

struct DrawnRow {
  std::string Decoder;  // the instance name its annotations carry
  int Row = 0;          // into that decoder's rows
  int Channel = 0;      // 0..7: ch1..ch8
  friend bool operator==(const DrawnRow&, const DrawnRow&) = default;
};

// The indexes of the rows drawn by default.
std::vector<int> DefaultRows(const DecoderInfo& decoder);

// The ids of the rows an entry draws of its decoder (or of the one stacked on it): those chosen,
// else the default ones.
std::vector<std::string> ChosenRows(const DecoderEntry& entry, bool upper, const DecoderInfo& info);

// The channel that carries the decoder's data; -1 when it has none assigned.
int DataChannel(const StackedDecoder& decoder, const DecoderInfo& info);

// The drawn rows of one entry of the list; `names` are the instance names of its stack, bottom
// up; `upper` describes its stacked decoder, when it has one.
std::vector<DrawnRow> DrawnRows(const DecoderEntry& entry, const std::vector<std::string>& names,
                                const DecoderInfo& bottom, const DecoderInfo* upper);

}  // namespace kvx::decode
