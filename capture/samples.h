#pragma once
// One capture: samples in time order, one byte each. Bit 7 is channel 1 down to bit 0 for
// channel 8; a set bit is a high level.
#include <cstdint>
#include <vector>

namespace kvx {

using Sample = std::uint8_t;
using SampleBuffer = std::vector<Sample>;

inline constexpr int kChannelCount = 8;

// Mask of channel index k (0 = channel 1 .. 7 = channel 8).
constexpr Sample ChannelMask(int k) { return static_cast<Sample>(0x80u >> k); }

}  // namespace kvx
