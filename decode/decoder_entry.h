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

// A short line for a person, from the decoders' descriptions (`upper` may be null): the name, the
// channel (or id=chN for each of several), the baud rate and a serial frame as 8N1 where the
// decoder has them, the options not at their defaults, then "+ NAME" and its options for the
// decoder stacked on it: "UART ch1 115200 8N1", "I²C scl=ch7 sda=ch8 + 24xx EEPROM".
std::string EntrySummary(const DecoderEntry& entry, const DecoderInfo& bottom,
                         const DecoderInfo* upper);

// The request that runs every entry, one stack each, keeping every class.
DecodeRequest RequestOf(const std::vector<DecoderEntry>& entries);

// The decoders that may be stacked on `bottom`: those that take what it puts out, by id.
std::vector<std::string> UpperDecoders(const DecoderInfo& bottom,
                                       const std::vector<DecoderInfo>& all);

}  // namespace kvx::decode
