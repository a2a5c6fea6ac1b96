/*
 * Turns the decoder library's failures into sentences for a person. InstanceReason finds an
 * instance id in a logged message and reduces the message to the exception type and its text.
 * ZeroOptionText names the first option set to zero. FailureText joins the decoder's name with a
 * reason and, for a failure after starting, the sample it failed at.
 */
#include "decode/decoder_failure.h"

#include <cstdint>

#include "decode/decode_run.h"

namespace kvx::decode {

namespace {

// An integer is returned as is, and a real only when it is whole. For example, 0.0 gives 0, while
// 0.5 and any text give nullopt.
std::optional<std::int64_t> WholeNumber(const OptionValue& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
  if (const auto* real = std::get_if<double>(&value))
    if (*real == static_cast<double>(static_cast<std::int64_t>(*real)))
      return static_cast<std::int64_t>(*real);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> InstanceReason(std::string_view message, std::string_view instanceId) {
  const std::size_t at = message.find(instanceId);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t after = at + instanceId.size();
  // For example, when searching for uart@1 in a message about uart@12, the following '2' is a
  // digit, so the message is about another instance.
  if (after < message.size() && message[after] >= '0' && message[after] <= '9') return std::nullopt;
  // "NameError: Calling cc1101@3 decode() failed: name 'ChannelError' is not defined",
  // "ZeroDivisionError: Protocol decoder instance uart@2: : float division by zero",
  // "RuntimeError: Protocol decoder instance x@4: fault" (an exception in start()).
  const std::size_t colon = message.find(": ");
  // The type is the text before the first ": ", taken only when that colon comes before the
  // instance. In the uart@2 example below, that gives ZeroDivisionError.
  const std::string_view type = colon < at ? message.substr(0, colon) : std::string_view();
  std::string_view rest = message.substr(after);
  constexpr std::string_view kCalling = " decode() failed";
  if (rest.starts_with(kCalling)) rest.remove_prefix(kCalling.size());
  // In the uart@2 example, rest is ": : float division by zero", and stripping it gives
  // "ZeroDivisionError: float division by zero". For cc1101@3, " decode() failed" is removed
  // first, which gives "NameError: name 'ChannelError' is not defined".
  while (!rest.empty() && (rest.front() == ':' || rest.front() == ' ' || rest.front() == '.'))
    rest.remove_prefix(1);
  // When no text follows the instance, the type is returned alone, or the whole message when there
  // is no type.
  if (rest.empty()) return std::string(type.empty() ? message : type);
  if (type.empty()) return std::string(rest);
  return std::string(type) + ": " + std::string(rest);
}

std::optional<std::string> ZeroOptionText(const StackedDecoder& entry, const DecoderInfo& info) {
  for (const auto& [id, value] : entry.Options) {
    // A nullopt compares unequal to 0, so text and non-whole values are skipped along with
    // non-zero numbers.
    if (WholeNumber(value) != 0) continue;
    const DecoderOption* option = info.FindOption(id);
    const std::string name =
        option != nullptr && !option->Description.empty() ? option->Description : id;
    return "does not start with " + name + " " + ValueText(value);
  }
  return std::nullopt;
}

std::string FailureText(const DecoderFailure& failure) {
  // A reason at start follows the name directly, as in "uart does not start with …". Otherwise the
  // result reads "NAME failed at sample N: REASON".
  if (failure.AtStart) return failure.Decoder + " " + failure.Reason;
  return failure.Decoder + " failed at sample " + std::to_string(failure.Sample) + ": " +
         failure.Reason;
}

}  // namespace kvx::decode
