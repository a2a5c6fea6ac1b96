/*
 * Writes the dump as text. VcdTimescaleFor picks the time unit, and VcdText writes the header with
 * one wire per channel, the first sample under $dumpvars, then a line for each sample that differs
 * from the one before it. Numbers go through to_chars, which ignores the locale.
 */
#include "export/vcd_writer.h"

#include <array>
#include <charconv>

#include "app/app_info.h"

namespace kvx {

namespace {

// Nanoseconds is the length of one unit; Magnitude and Unit are how the unit is written in
// $timescale.
struct TimeUnit {
  std::uint64_t Nanoseconds;
  std::uint32_t Magnitude;
  std::string_view Unit;
};

// Coarsest first.
constexpr std::array<TimeUnit, 10> kTimeUnits{{
    {1'000'000'000, 1, "s"},
    {100'000'000, 100, "ms"},
    {10'000'000, 10, "ms"},
    {1'000'000, 1, "ms"},
    {100'000, 100, "us"},
    {10'000, 10, "us"},
    {1'000, 1, "us"},
    {100, 100, "ns"},
    {10, 10, "ns"},
    {1, 1, "ns"},
}};

// 24 characters hold any 64-bit value, which has at most 20 digits.
void AppendNumber(std::string& text, std::uint64_t value) {
  std::array<char, 24> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  text.append(digits.data(), result.ptr);
}

// The value is followed by the identifier with no space in between: channel index 0 high gives
// "1!".
void AppendValue(std::string& text, Sample sample, int k) {
  text += (sample & ChannelMask(k)) != 0 ? '1' : '0';
  text += VcdIdentifier(k);
}

}  // namespace

// Tries the units from coarsest to finest and takes the first one that divides the period. For
// example, 2000 ns is not a whole number of s, 100 ms, ... or 10 us, but is a whole number of us,
// so the result is 1 us with 2 steps per sample.
VcdTimescale VcdTimescaleFor(std::uint32_t periodNs) {
  for (const TimeUnit& unit : kTimeUnits)
    if (periodNs % unit.Nanoseconds == 0)
      return VcdTimescale{unit.Magnitude, unit.Unit, periodNs / unit.Nanoseconds};
  return VcdTimescale{1, "ns", periodNs};  // not reached: every period is a whole number of ns
}

std::string VcdText(std::uint32_t periodNs, std::span<const Sample> samples) {
  const VcdTimescale scale = VcdTimescaleFor(periodNs);
  std::string text;
  // The header, the values at 0, and at most a timestamp and eight changes a sample.
  text.reserve(512 + samples.size() * 12);
  text += "$version ";
  text += kCliProgramName;
  text += ' ';
  text += kVersion;
  text += " $end\n$timescale ";
  AppendNumber(text, scale.Magnitude);
  text += ' ';
  text += scale.Unit;
  text += " $end\n$scope module korvex $end\n";
  for (int k = 0; k < kChannelCount; ++k) {
    text += "$var wire 1 ";
    text += VcdIdentifier(k);
    text += " ch";
    AppendNumber(text, static_cast<std::uint64_t>(k + 1));
    text += " $end\n";
  }
  text += "$upscope $end\n$enddefinitions $end\n#0\n";
  if (!samples.empty()) {
    text += "$dumpvars";
    for (int k = 0; k < kChannelCount; ++k) {
      text += ' ';
      AppendValue(text, samples[0], k);
    }
    text += " $end\n";
  }
  for (std::size_t i = 1; i < samples.size(); ++i) {
    // The XOR has a bit set for each channel whose level differs from the sample before.
    const auto changed = static_cast<Sample>(samples[i] ^ samples[i - 1]);
    if (changed == 0) continue;
    text += '#';
    // For example, sample 3 at 5 steps per sample is written as #15.
    AppendNumber(text, i * scale.StepsPerSample);
    for (int k = 0; k < kChannelCount; ++k) {
      if ((changed & ChannelMask(k)) == 0) continue;
      text += ' ';
      AppendValue(text, samples[i], k);
    }
    text += '\n';
  }
  if (!samples.empty()) {
    text += '#';
    // 4 samples at 5 steps per sample end with #20, one period after the last sample's #15.
    AppendNumber(text, samples.size() * scale.StepsPerSample);
    text += '\n';
  }
  return text;
}

}  // namespace kvx
