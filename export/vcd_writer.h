#pragma once
// The samples of a capture as an IEEE 1364 value change dump: one 1-bit wire per channel (ch1 is
// bit 7 of a sample), the values at time 0, then only the changes, all changes of one instant on
// one line, and a last timestamp where the capture ends. The text is the same in every locale.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "capture/samples.h"

namespace kvx {

// A time unit of the dump: Magnitude (1, 10 or 100) of Unit ("s", "ms", "us", "ns"), and how
// many of them one sampling period is.
struct VcdTimescale {
  std::uint32_t Magnitude = 1;
  std::string_view Unit;
  std::uint64_t StepsPerSample = 1;
  friend bool operator==(const VcdTimescale&, const VcdTimescale&) = default;
};

// The coarsest time unit that divides the sampling period exactly, so that every sample starts
// at a whole timestamp: 500 ns gives 5 steps of 100 ns, 5 us 5 steps of 1 us. periodNs > 0.
VcdTimescale VcdTimescaleFor(std::uint32_t periodNs);

// The identifier code of channel index k (0 = ch1) in the dump: '!' + k.
constexpr char VcdIdentifier(int k) { return static_cast<char>('!' + k); }

// The whole dump, ending with a line break. N samples end at timestamp N x steps per sample.
std::string VcdText(std::uint32_t periodNs, std::span<const Sample> samples);

}  // namespace kvx
