#pragma once
// What the pointer is over in the diagram: a channel's row and a sample.
#include <cstdint>
#include <optional>

#include "capture/row_layout.h"
#include "capture/samples.h"

namespace kvx {

struct PointerTarget {
  int Channel = 0;  // channel index, 0 = channel 1
  std::int64_t Sample = 0;
  friend bool operator==(const PointerTarget&, const PointerTarget&) = default;
};

// The row of channel index k reaches from its separator above down to the one below it.
constexpr std::optional<int> ChannelRowAt(const RowLayout& layout, std::int32_t y) {
  for (int k = 0; k < kChannelCount; ++k)
    if (y >= layout.SeparatorY(k) && y < layout.SeparatorY(k + 1)) return k;
  return std::nullopt;
}

// The channel row and the sample under paint-box point (x, y) at `zoom` pixels per sample
// (zoom > 0); nullopt above or below the rows and left or right of the capture's samples.
constexpr std::optional<PointerTarget> PointerTargetAt(const RowLayout& layout, std::int32_t zoom,
                                                       std::int64_t sampleCount, std::int32_t x,
                                                       std::int32_t y) {
  const std::optional<int> channel = ChannelRowAt(layout, y);
  if (!channel || x < 0) return std::nullopt;
  const std::int64_t sample = x / zoom;
  if (sample >= sampleCount) return std::nullopt;
  return PointerTarget{*channel, sample};
}

}  // namespace kvx
