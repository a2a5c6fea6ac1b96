#pragma once
// Times in seconds as exact decimals, the same in every locale: the CSV export and the decoded
// annotations write them alike.
#include <cstdint>
#include <string>

namespace kvx {

// The decimal places that write every multiple of the period exactly: 7 for 500 ns, 4 for
// 500 us, 0 for a whole number of seconds.
int SecondsDecimals(std::uint32_t periodNs);

// nanoseconds as seconds with `decimals` places (0..9), truncated beyond them: "0.0000015".
std::string SecondsText(std::uint64_t nanoseconds, int decimals);

// Appends the same text to `text`, for writers that build long texts.
void AppendSecondsText(std::string& text, std::uint64_t nanoseconds, int decimals);

}  // namespace kvx
