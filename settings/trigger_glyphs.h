#pragma once
// What the eight channel buttons show for a trigger pattern. Shared by the loading of a
// capture file, the Settings dialog and the channel buttons themselves.
//
// A pattern may hold values that no button click or dialog produces: a capture file can store
// any level byte and any edge channel byte, and those values are kept as stored. The display
// is made safe rather than the values: a non-zero level shows as high (H) or a rising edge,
// which is how the acquire command reads it too, and an edge channel outside 0..7 names no
// button, so in Auto EDGE all eight then show the empty glyph. Nothing here indexes by a
// stored value.
#include <cstdint>
#include <optional>

#include "settings/trigger_pattern.h"

namespace kvx {

// Auto CMP: Image1 (L) for level 0, Image2 (H) for any other level.
GlyphImage LevelGlyph(std::int32_t level);

// Auto EDGE, the edge channel's button: Image3 (falling) for 0, Image4 (rising) otherwise.
GlyphImage EdgeGlyph(std::int32_t level);

// The eight buttons for a trigger mode and pattern:
//   Auto CMP  : all enabled, each showing LevelGlyph of its channel's level;
//   Auto EDGE : all enabled, the edge channel's button showing EdgeGlyph of that channel's
//               level, every other button (all eight when the edge channel is not 0..7)
//               the empty Image5;
//   Manual    : all disabled, all Image5.
// Any other mode gives nullopt: the buttons are left as they are.
std::optional<ChannelButtonStates> ChannelButtonsForPattern(std::uint8_t triggerMode,
                                                            const TriggerPattern& pattern);

}  // namespace kvx
