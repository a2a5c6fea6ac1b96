#pragma once
// What to decode: one or more stacks of decoders (in each, the first reads the samples and each
// next one takes the output of the one below it), the channels ch1..ch8 assigned to each
// decoder's inputs, the options of each, and which annotation classes to keep. The stacks all
// decode the same samples side by side, as sigrok-cli runs one stack per -P. Checked against
// the decoders' own descriptions before anything runs.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decoder_info.h"

namespace kvx::decode {

// The analyser's channels by the names used everywhere: ch1 .. ch8, index 0 .. 7. Channel 1 is
// bit 7 of a sample.
inline constexpr int kChannels = 8;
inline std::string ChannelName(int index) { return "ch" + std::to_string(index + 1); }
// "ch1".."ch8" (any case) to 0..7; nullopt for anything else.
std::optional<int> ChannelIndex(std::string_view name);

struct StackedDecoder {
  std::string Id;
  std::map<std::string, int> Channels;  // the decoder's channel id to 0..7 (ch1..ch8)
  std::map<std::string, OptionValue> Options;
};

// From the bottom up: the first decoder reads the samples, each next one the output of the one
// below it.
using DecoderStack = std::vector<StackedDecoder>;
// The descriptions of a stack's decoders, entry by entry.
using StackInfo = std::vector<DecoderInfo>;

// Per decoder id, the indexes of the annotation classes to keep, in whichever stacks that
// decoder runs; an empty list keeps all of that decoder's classes. An empty filter keeps every
// class of every decoder, as sigrok-cli shows them all without -A.
using ClassFilter = std::map<std::string, std::vector<int>>;

struct DecodeRequest {
  std::vector<DecoderStack> Stacks;
  ClassFilter Keep;
};

enum class ErrorKind {
  Usage,      // the request is wrong: no such decoder, channel, option or class, a bad value
  Engine,     // the decoder library failed, or a decoder raised an error while decoding
  NoTimeBase  // the capture's frequency index is none of the four known ones
};

struct DecodeError {
  ErrorKind Kind = ErrorKind::Usage;
  std::string Message;
};

// An option's value from its text: a whole number for an integer option (decimal, or 0x... hex),
// a decimal number for a real one. An option with a list of values takes only those (text
// compared without regard to case; the list's own spelling is returned). nullopt otherwise.
std::optional<OptionValue> ParseOptionValue(const DecoderOption& option, std::string_view text);
// Whether the value has the option's type and, when it has a list, is on it.
bool IsAllowedValue(const DecoderOption& option, const OptionValue& value);
// "integer", or "one of none, odd, even"
std::string AllowedValuesText(const DecoderOption& option);

// The ids nearest to a mistyped one (by edit distance, or containing it), nearest first; at
// most five.
std::vector<std::string> ClosestIds(std::string_view id, const std::vector<std::string>& ids);
// "unknown decoder 'uat' (closest: uart, usart)"
std::string UnknownDecoderText(std::string_view id, const std::vector<std::string>& ids);

// Checks the request against the decoders' descriptions (`decoders`, one StackInfo per stack,
// in order): channels and options the decoder has, channels 0..7, no channel given twice to one
// decoder (stacks may share channels), every required channel given, values of the right type,
// stackable neighbours, classes the decoders have. nullopt when it can run.
std::optional<DecodeError> CheckRequest(const DecodeRequest& request,
                                        const std::vector<StackInfo>& decoders);

// The name each decoder's annotations carry, stack by stack and entry by entry: its id when the
// request runs that decoder once, otherwise ID-N, N counting that decoder's places from 1 in
// the order of the stacks and from the bottom up (uart-1, uart-2), as sigrok-cli and the
// decoder library name instances.
std::vector<std::vector<std::string>> InstanceNames(const DecodeRequest& request);

}  // namespace kvx::decode
