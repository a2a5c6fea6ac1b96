#pragma once
// The trigger condition the channel buttons edit and the next acquisition sends: a required
// level per channel (Auto CMP) or one channel's edge (Auto EDGE).
#include <array>
#include <cstdint>

#include "capture/samples.h"

namespace kvx {

struct TriggerPattern {
  // Index 0 = channel 1. Auto CMP: 0 = low, 1 = high. Auto EDGE, for the edge channel:
  // 0 = falling, 1 = rising. Values from a capture file are kept as they were stored.
  std::array<std::int32_t, kChannelCount> TriggerLevels{};
  std::int32_t EdgeChannel = 0;  // Auto EDGE: index 0..7 of the edge channel
  friend bool operator==(const TriggerPattern&, const TriggerPattern&) = default;
};

// The pictures a channel button can show.
enum class GlyphImage : std::uint8_t {
  Image1,  // green L: level low
  Image2,  // red H: level high
  Image3,  // green falling edge
  Image4,  // red rising edge
  Image5,  // nothing
};

struct ChannelButtonState {
  GlyphImage Glyph = GlyphImage::Image1;
  bool Enabled = true;
  friend bool operator==(const ChannelButtonState&, const ChannelButtonState&) = default;
};
using ChannelButtonStates = std::array<ChannelButtonState, kChannelCount>;

}  // namespace kvx
