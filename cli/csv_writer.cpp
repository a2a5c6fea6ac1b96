/*
 * Formats sample times as exact decimal seconds from integer nanoseconds and writes a capture as
 * CSV: a time_s,ch1..ch8 header, then one row per sample with each channel as 0 or 1.
 * SecondsDecimals picks the fewest decimals that still show every multiple of the period exactly.
 */
#include "cli/csv_writer.h"

#include <array>
#include <charconv>

namespace kvx::cli {

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr int kMaxDecimals = 9;

void AppendNumber(std::string& text, std::uint64_t value, int width = 0) {
  std::array<char, 24> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  const auto length = static_cast<int>(result.ptr - digits.data());
  // Zero-pads to width, so a fraction of 3 with 6 decimals is written as 000003.
  if (length < width) text.append(static_cast<std::size_t>(width - length), '0');
  text.append(digits.data(), result.ptr);
}

void AppendSeconds(std::string& text, std::uint64_t nanoseconds, int decimals) {
  AppendNumber(text, nanoseconds / kNanosecondsPerSecond);
  if (decimals <= 0) return;
  std::uint64_t fraction = nanoseconds % kNanosecondsPerSecond;
  // Drops the digits below the chosen precision. For example, a 1000 ns period gives 6 decimals;
  // sample 3 is at 3000 ns, whose fraction is divided by 10 three times to give 3, written
  // "0.000003".
  for (int i = decimals; i < kMaxDecimals; ++i) fraction /= 10;
  text += '.';
  AppendNumber(text, fraction, decimals);
}

}  // namespace

int SecondsDecimals(std::uint32_t periodNs) {
  int decimals = kMaxDecimals;
  // Each trailing zero of the period removes one decimal: 1000 ns leaves 6 and 40 ns leaves 8. A
  // period of 0 strips them all, leaving 0 decimals.
  while (decimals > 0 && periodNs % 10 == 0) {
    periodNs /= 10;
    --decimals;
  }
  return decimals;
}

std::string SecondsText(std::uint64_t nanoseconds, int decimals) {
  std::string text;
  AppendSeconds(text, nanoseconds, decimals);
  return text;
}

std::string CsvText(std::uint32_t periodNs, std::span<const Sample> samples, bool changesOnly) {
  const int decimals = SecondsDecimals(periodNs);
  std::string text = "time_s";
  for (int k = 0; k < kChannelCount; ++k) {
    text += ",ch";
    AppendNumber(text, static_cast<std::uint64_t>(k + 1));
  }
  text += '\n';
  text.reserve(text.size() + samples.size() * static_cast<std::size_t>(decimals + 20));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // With changesOnly, a row is written only when the byte differs from the sample before it, and
    // the row keeps that sample's own time.
    if (changesOnly && i > 0 && samples[i] == samples[i - 1]) continue;
    AppendSeconds(text, i * std::uint64_t{periodNs}, decimals);
    for (int k = 0; k < kChannelCount; ++k) {
      text += ',';
      text += (samples[i] & ChannelMask(k)) != 0 ? '1' : '0';
    }
    text += '\n';
  }
  return text;
}

}  // namespace kvx::cli
