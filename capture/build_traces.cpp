#include "capture/build_traces.h"

#include <cassert>

namespace kvx {

std::int32_t BuildChannelTraces(std::span<const Sample> samples, const RowLayout& layout,
                                ChannelTraces& traces) {
  assert(!samples.empty());
  const auto last = static_cast<std::int32_t>(samples.size() - 1);

  // Count the transitions first so that every trace is allocated once, at its final size.
  std::array<std::size_t, kChannelCount> transitions{};
  for (std::int32_t i = 1; i <= last; ++i) {
    const unsigned changed = static_cast<unsigned>(samples[i - 1] ^ samples[i]);
    if (changed == 0) continue;
    for (int k = 0; k < kChannelCount; ++k) transitions[k] += (changed >> (7 - k)) & 1u;
  }
  for (int k = 0; k < kChannelCount; ++k) {
    traces[k].clear();
    traces[k].reserve(2 * transitions[k] + 1);
  }

  std::array<std::int32_t, kChannelCount> runStart{};  // x where the channel's current run began
  for (std::int32_t i = 1; i <= last; ++i) {
    const Sample prev = samples[i - 1];
    const unsigned changed = static_cast<unsigned>(prev ^ samples[i]);
    if (changed == 0) continue;
    for (int k = 0; k < kChannelCount; ++k) {
      const Sample mask = ChannelMask(k);
      if ((changed & mask) == 0) continue;
      const std::int32_t hi = layout.HighY(k);
      const std::int32_t lo = layout.LowY(k);
      const std::int32_t y = (prev & mask) ? hi : lo;
      traces[k].push_back({runStart[k], y, i, y});
      traces[k].push_back({i, hi, i, lo + 1});
      runStart[k] = i;
    }
  }
  for (int k = 0; k < kChannelCount; ++k) {
    const std::int32_t y = (samples[last] & ChannelMask(k)) ? layout.HighY(k) : layout.LowY(k);
    traces[k].push_back({runStart[k], y, last, y});
  }
  // Every segment ends at or before the closing run's x = N - 1, which is therefore the width.
  return last;
}

RowSeparators MakeRowSeparators(const RowLayout& layout, std::int32_t width) {
  RowSeparators separators;
  for (int i = 0; i < kSeparatorCount; ++i) {
    const std::int32_t y = layout.SeparatorY(i);
    separators[static_cast<std::size_t>(i)] = TraceSegment{0, y, width, y};
  }
  return separators;
}

}  // namespace kvx
