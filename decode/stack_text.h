#pragma once
// Decoder stacks and the class filter as sigrok-cli writes them on its command line:
//   -P i2c:scl=ch1:sda=ch2,eeprom24xx    one stack: decoders from the bottom up, each with its
//                                        channel assignments (ID=chN) and options (ID=VALUE);
//                                        each -P is a stack of its own
//   -A uart=rx-data:rx-start,i2c         per decoder id the classes (or rows) to keep, in every
//                                        stack it runs in; a decoder named alone keeps all of
//                                        its classes
// Read against the decoders' descriptions, so that every mistake gets its own message.
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "decode/decode_request.h"

namespace kvx::decode {

// Adds the stack of one -P to request.Stacks, and the description of each of its entries to
// `decoders`; loads the decoders.
std::optional<DecodeError> ParseStack(std::string_view text, DecodeRequest& request,
                                      std::vector<StackInfo>& decoders);

// The same against decoders described already, without asking the library: `find` gives the
// description of a decoder id, null for one it does not know, which is an "unknown decoder"
// (named by at most its first 40 characters, and without the closest ids).
using DecoderLookup = std::function<const DecoderInfo*(const std::string& id)>;
std::optional<DecodeError> ParseStack(std::string_view text, DecodeRequest& request,
                                      std::vector<StackInfo>& decoders, const DecoderLookup& find);

// Fills request.Keep for a request whose stacks are read already.
std::optional<DecodeError> ParseClassFilter(std::string_view text, DecodeRequest& request,
                                            const std::vector<StackInfo>& decoders);

}  // namespace kvx::decode
