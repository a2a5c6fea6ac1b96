#pragma once
// What the decoder library says when a decoder fails, read for a person: the reason in its
// logged message about a decoder instance, and the option a decoder cannot start with.
#include <optional>
#include <string>
#include <string_view>

#include "decode/decode_request.h"
#include "decode/decoder_info.h"

namespace kvx::decode {

// The reason a message of the library gives when it is about the instance of that id (the
// library logs a decoder's exception as "TYPE: <what it was doing, naming the instance>:
// VALUE"): "TYPE: VALUE", or TYPE alone when the exception has no text. nullopt for a message
// about another instance (an id that continues with more digits is another one: uart@12 is not
// uart@1).
std::optional<std::string> InstanceReason(std::string_view message, std::string_view instanceId);

// "does not start with Baud rate 0": the first option of the decoder given a numeric value of
// zero, by its description (its id when it has none); nullopt when none is zero. Decoders
// divide by their rates and widths, and the Python error of that says nothing to the user.
std::optional<std::string> ZeroOptionText(const StackedDecoder& entry, const DecoderInfo& info);

}  // namespace kvx::decode
