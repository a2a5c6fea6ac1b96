/*
 * Formats nanoseconds as whole seconds, then a point and the first `decimals` fraction digits,
 * using integers only. SecondsDecimals picks how many digits a sample period needs.
 */
#include "capture/seconds_text.h"

#include <array>
#include <charconv>

namespace kvx {

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr int kMaxDecimals = 9;

void AppendNumber(std::string& text, std::uint64_t value, int width) {
  std::array<char, 24> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  const auto length = static_cast<int>(result.ptr - digits.data());
  if (length < width) text.append(static_cast<std::size_t>(width - length), '0');
  text.append(digits.data(), result.ptr);
}

}  // namespace

int SecondsDecimals(std::uint32_t periodNs) {
  int decimals = kMaxDecimals;
  // Each trailing zero of the period removes one place: 500000 ns has five, which leaves 9 - 5 = 4
  // decimals.
  while (decimals > 0 && periodNs % 10 == 0) {
    periodNs /= 10;
    --decimals;
  }
  return decimals;
}

void AppendSecondsText(std::string& text, std::uint64_t nanoseconds, int decimals) {
  AppendNumber(text, nanoseconds / kNanosecondsPerSecond, 0);
  if (decimals <= 0) return;
  std::uint64_t fraction = nanoseconds % kNanosecondsPerSecond;
  // Truncates by division: 1500 ns at 7 decimals becomes 15, which is padded to 0000015.
  for (int i = decimals; i < kMaxDecimals; ++i) fraction /= 10;
  text += '.';
  AppendNumber(text, fraction, decimals);
}

std::string SecondsText(std::uint64_t nanoseconds, int decimals) {
  std::string text;
  AppendSecondsText(text, nanoseconds, decimals);
  return text;
}

}  // namespace kvx
