// Reading the decoder library's messages about a failed decoder, and naming the option a
// decoder cannot start with.
#include <gtest/gtest.h>

#include "decode/decoder_failure.h"

namespace kvx::decode {
namespace {

TEST(DecoderFailure, TheReasonInTheLibrarysMessageAboutAnInstance) {
  struct Case {
    const char* message;
    const char* id;
    std::optional<std::string> reason;
  };
  // A reason is returned only for a message naming the exact instance id: "uart@12" matches
  // neither "uart@1" nor "uart@2". The error type is joined to the text after the instance part,
  // with empty ": " pieces dropped. An empty remainder leaves just the type, and a message with
  // nothing after the id comes back whole.
  const Case cases[] = {
      {"NameError: Calling cc1101@3 decode() failed: name 'ChannelError' is not defined",
       "cc1101@3", "NameError: name 'ChannelError' is not defined"},
      {"RuntimeError: Protocol decoder instance korvex_fault@7: : fault injected at sample 70050",
       "korvex_fault@7", "RuntimeError: fault injected at sample 70050"},
      {"ZeroDivisionError: Protocol decoder instance uart@2: float division by zero", "uart@2",
       "ZeroDivisionError: float division by zero"},
      {"RuntimeError: Calling x@5 decode() failed: ", "x@5", "RuntimeError"},
      {"Protocol decoder instance x@5.", "x@5", "Protocol decoder instance x@5."},
      {"RuntimeError: Protocol decoder instance uart@12: : boom", "uart@1", std::nullopt},
      {"RuntimeError: Protocol decoder instance uart@12: : boom", "uart@2", std::nullopt},
      {"Protocol decoder CC1101 submitted data to unregistered annotation class 9.", "cc1101@3",
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(InstanceReason(c.message, c.id), c.reason) << c.message;
}

// A numeric option set to zero is named by its description, or by its id when the description is
// empty, as with sample_point.
TEST(DecoderFailure, AZeroOptionIsNamedByItsDescription) {
  DecoderInfo info;
  info.Options = {{"baudrate", "Baud rate", std::int64_t{115200}, {}},
                  {"sample_point", "", 70.0, {}},
                  {"format", "Data format", std::string("hex"), {}}};
  // Wraps the given options in a uart entry with no channels, so only the options vary between
  // checks.
  const auto entry = [](std::map<std::string, OptionValue> options) {
    return StackedDecoder{"uart", {}, std::move(options)};
  };
  EXPECT_EQ(ZeroOptionText(entry({{"baudrate", std::int64_t{0}}}), info),
            "does not start with Baud rate 0");
  EXPECT_EQ(ZeroOptionText(entry({{"sample_point", 0.0}}), info),
            "does not start with sample_point 0");
  // Nonzero numbers and a string that reads "0" are not zero options, so these give nullopt.
  EXPECT_EQ(ZeroOptionText(entry({{"baudrate", std::int64_t{9600}}, {"format", std::string("0")}}),
                           info),
            std::nullopt);
  EXPECT_EQ(ZeroOptionText(entry({{"sample_point", 0.5}}), info), std::nullopt);
}

}  // namespace
}  // namespace kvx::decode
