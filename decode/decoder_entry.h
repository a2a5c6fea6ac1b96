#pragma once
// One decoder of the Decode window's list: a decoder of the samples with its channels and
// options, maybe a decoder stacked on it (eeprom24xx on i2c), and whether its annotations are
// drawn on the diagram. Written and read back as korvex-cli's stack text
// ("i2c:scl=ch1:sda=ch2,eeprom24xx"), so that a list remembered once reads the same in both.
#include <optional>
#include <string>
#include <vector>

#include "decode/decode_request.h"

namespace kvx::decode {

struct DecoderEntry {
  StackedDecoder Decoder;
  std::optional<StackedDecoder> Upper;
  bool Shown = true;
  // The ids of the rows drawn on the diagram, of the decoder and of the one stacked on it;
  // empty: the decoder's default rows.
  std::vector<std::string> Rows;
  std::vector<std::string> UpperRows;
};

bool SameDecoder(const StackedDecoder& a, const StackedDecoder& b);
bool operator==(const DecoderEntry& a, const DecoderEntry& b);

// "uart:rx=ch1:baudrate=9600", then ",eeprom24xx" for a stacked decoder; channels and options
// in the order of their ids.
std::string StackText(const DecoderEntry& entry);

// The request that runs every entry, one stack each, keeping every class.
DecodeRequest RequestOf(const std::vector<DecoderEntry>& entries);

// The decoders that may be stacked on `bottom`: those that take what it puts out, by id.
std::vector<std::string> UpperDecoders(const DecoderInfo& bottom,
                                       const std::vector<DecoderInfo>& all);

}  // namespace kvx::decode
