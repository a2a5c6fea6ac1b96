#pragma once
// Drawing geometry in paint-box pixels: the traces, the row separators and the cursor lines
// are all made of these straight segments, drawn from (X1, Y1) to (X2, Y2).
#include <array>
#include <cstdint>
#include <vector>

#include "capture/samples.h"

namespace kvx {

struct TraceSegment {
  std::int32_t X1 = 0;
  std::int32_t Y1 = 0;
  std::int32_t X2 = 0;
  std::int32_t Y2 = 0;
  friend bool operator==(const TraceSegment&, const TraceSegment&) = default;
};

// The segments that draw one channel, in increasing x: run, edge, run, ..., closing run.
using ChannelTrace = std::vector<TraceSegment>;
using ChannelTraces = std::array<ChannelTrace, kChannelCount>;

inline constexpr int kSeparatorCount = kChannelCount + 1;
using RowSeparators = std::array<TraceSegment, kSeparatorCount>;

}  // namespace kvx
