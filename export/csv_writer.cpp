/*
 * Builds the CSV text of a capture. AppendNumber writes an integer without locale; CsvText writes
 * the header, then one row per sample, or only the rows where a level changes, with each time
 * given as sample index times period.
 */
#include "export/csv_writer.h"

#include <array>
#include <charconv>

namespace kvx {

namespace {

void AppendNumber(std::string& text, std::uint64_t value) {
  // 24 characters hold the 20 digits of any 64-bit value.
  std::array<char, 24> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  text.append(digits.data(), result.ptr);
}

}  // namespace

std::string CsvText(std::uint32_t periodNs, std::span<const Sample> samples, bool changesOnly) {
  const int decimals = SecondsDecimals(periodNs);
  std::string text = "time_s";
  for (int k = 0; k < kChannelCount; ++k) {
    text += ",ch";
    AppendNumber(text, static_cast<std::uint64_t>(k + 1));
  }
  text += '\n';
  // Reserves about decimals plus 20 characters per row: the whole seconds, the commas and eight
  // levels.
  text.reserve(text.size() + samples.size() * static_cast<std::size_t>(decimals + 20));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (changesOnly && i > 0 && samples[i] == samples[i - 1]) continue;
    // Computed in 64 bits: at 500 ns, sample 10,000,000 starts at 5,000,000,000 ns, which is
    // beyond 32 bits.
    AppendSecondsText(text, i * std::uint64_t{periodNs}, decimals);
    for (int k = 0; k < kChannelCount; ++k) {
      text += ',';
      text += (samples[i] & ChannelMask(k)) != 0 ? '1' : '0';
    }
    text += '\n';
  }
  return text;
}

}  // namespace kvx
