#pragma once
// The decoder stack and the class filter as sigrok-cli writes them on its command line:
//   -P i2c:scl=ch1:sda=ch2,eeprom24xx    decoders from the bottom up, each with its channel
//                                        assignments (ID=chN) and options (ID=VALUE)
//   -A uart=rx-data:rx-start,i2c         per decoder the classes (or rows) to keep; a decoder
//                                        named alone keeps all of its classes
// Read against the decoders' descriptions, so that every mistake gets its own message.
#include <optional>
#include <string_view>
#include <vector>

#include "decode/decode_request.h"

namespace kvx::decode {

// Fills request.Stack and `decoders` (the description of each entry); loads the decoders.
std::optional<DecodeError> ParseStack(std::string_view text, DecodeRequest& request,
                                      std::vector<DecoderInfo>& decoders);

// Fills request.Keep for a request whose stack is read already.
std::optional<DecodeError> ParseClassFilter(std::string_view text, DecodeRequest& request,
                                            const std::vector<DecoderInfo>& decoders);

}  // namespace kvx::decode
