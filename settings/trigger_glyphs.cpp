/*
 * Chooses glyphs by testing levels only for zero and builds the eight button states of a mode.
 * Stored values are only compared, never used as indices.
 */
#include "settings/trigger_glyphs.h"

#include "settings/capture_settings.h"

namespace kvx {

GlyphImage LevelGlyph(std::int32_t level) {
  return level == 0 ? GlyphImage::Image1 : GlyphImage::Image2;
}

GlyphImage EdgeGlyph(std::int32_t level) {
  return level == 0 ? GlyphImage::Image3 : GlyphImage::Image4;
}

std::optional<ChannelButtonStates> ChannelButtonsForPattern(std::uint8_t triggerMode,
                                                            const TriggerPattern& pattern) {
  ChannelButtonStates buttons;
  switch (triggerMode) {
    case AutoCmp:
      for (int k = 0; k < kChannelCount; ++k)
        buttons[k] = {LevelGlyph(pattern.TriggerLevels[k]), true};
      return buttons;
    case AutoEdge:
      for (int k = 0; k < kChannelCount; ++k) {
        // An edge channel outside 0..7 equals no k; a stored 9, for example, leaves all eight
        // buttons empty.
        const bool isEdge = pattern.EdgeChannel == k;
        buttons[k] = {isEdge ? EdgeGlyph(pattern.TriggerLevels[k]) : GlyphImage::Image5, true};
      }
      return buttons;
    case Manual: buttons.fill({GlyphImage::Image5, false}); return buttons;
    // The mode is a raw byte, so an unlisted value read from a file ends here.
    default: return std::nullopt;
  }
}

}  // namespace kvx
