/*
 * Checks LoadCapture, which turns a parsed capture into new pending and active settings, a trigger
 * pattern, samples, a bytes-read count and, depending on the mode, channel button states. An
 * unsound parse yields no result at all. Raw byte values are kept even where no button could show
 * them, so that saving the loaded capture writes the same bytes again. The helpers
 * ChannelButtonsForPattern, LevelGlyph and EdgeGlyph map a pattern to glyphs and enabled flags,
 * and any edge channel outside 0–7 lights no button.
 */
#include "files/capture_load.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "settings/trigger_glyphs.h"

namespace kvx {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Levels = std::array<std::int32_t, kChannelCount>;
using G = GlyphImage;

// The glyphs these constants must match come from the cases below. A level of 0 shows L and any
// nonzero level shows H. The edge channel shows Fall at level 0 and Rise otherwise, while the
// other channels show Empty. Manual mode shows Off.
constexpr ChannelButtonState L{G::Image1, true};
constexpr ChannelButtonState H{G::Image2, true};
constexpr ChannelButtonState Fall{G::Image3, true};
constexpr ChannelButtonState Rise{G::Image4, true};
constexpr ChannelButtonState Empty{G::Image5, true};
constexpr ChannelButtonState Off{G::Image5, false};

// The two settings differ in every field, so the test can tell which fields the file replaces and
// which ones, namely the port names, are kept.
const CaptureSettings kPending{3, 8192, Manual, "COM3"};
const CaptureSettings kActive{1, 2048, AutoEdge, "COM2"};

// Loads the file those values make, through the real parser.
std::optional<LoadedCapture> LoadFile(std::uint32_t count, std::uint8_t frequency,
                                      std::uint8_t mode, const Levels& levels,
                                      std::int32_t edge, const Bytes& samples, Bytes& image) {
  // The image is returned through the out parameter so the caller keeps alive the bytes that the
  // parsed sample view points into.
  image = BuildCaptureImage(count, frequency, mode, levels, edge, samples);
  return LoadCapture(ParseCaptureImage(image), kPending, kActive);
}

TEST(LoadCapture, SetsBothSettingsCopiesAndKeepsEachPortName) {
  Bytes image;
  const Bytes samples = {0x80, 0x01, 0xFF};
  const auto loaded = LoadFile(4096, 2, AutoCmp, {1, 0, 0, 1, 0, 0, 0, 1}, 6, samples, image);
  ASSERT_TRUE(loaded);
  // Frequency, buffer size and mode come from the file. Each copy keeps its own port name: COM3
  // for pending and COM2 for active.
  EXPECT_EQ(loaded->PendingSettings, (CaptureSettings{2, 4096, AutoCmp, "COM3"}));
  EXPECT_EQ(loaded->ActiveSettings, (CaptureSettings{2, 4096, AutoCmp, "COM2"}));
  EXPECT_EQ(loaded->Pattern, (TriggerPattern{{1, 0, 0, 1, 0, 0, 0, 1}, 6}));
  EXPECT_EQ(loaded->Samples, samples);
  EXPECT_EQ(loaded->BytesRead, 3u);
}

TEST(LoadCapture, UnsoundFileChangesNothing) {
  Bytes image = BuildCaptureImage(1024, 0, 0, Levels{}, 0, Bytes(16, 0x55));
  // Byte 20 is sample 7, since 13 header bytes come first. Flipping one of its bits must make the
  // check fail.
  image[20] ^= 0x10;
  EXPECT_FALSE(LoadCapture(ParseCaptureImage(image), kPending, kActive));
  // A default-constructed ParsedCapture is unsound and must also load to nothing.
  EXPECT_FALSE(LoadCapture(ParsedCapture{}, kPending, kActive));
}

TEST(LoadCapture, FourteenByteFileLoadsNoSamples) {
  Bytes image;
  const auto loaded = LoadFile(1024, 0, AutoCmp, {}, 0, {}, image);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->Samples.empty());
  EXPECT_EQ(loaded->BytesRead, 0u);
  EXPECT_EQ(loaded->ActiveSettings.BufferSize, 1024u);
}

TEST(LoadCapture, SampleCountFieldSetsTheBufferSizesButNotTheSamples) {
  Bytes image;
  // 2048 samples are loaded and counted as read. Both buffer sizes, however, take 1024 from the
  // count field.
  const auto loaded = LoadFile(1024, 0, AutoCmp, {}, 0, Bytes(2048, 0xA5), image);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Samples.size(), 2048u);
  EXPECT_EQ(loaded->BytesRead, 2048u);
  EXPECT_EQ(loaded->PendingSettings.BufferSize, 1024u);
  EXPECT_EQ(loaded->ActiveSettings.BufferSize, 1024u);
}

// Levels 2, 255, 128 and 7 read as high in CMP mode, and edge level 200 reads as rising. Edge
// channels 8 and 255 light no button. Modes 3 and 255 give nullopt, which means the buttons are
// left as they are.
TEST(LoadCapture, ChannelButtonsByLoadedMode) {
  struct Case {
    const char* name;
    std::uint8_t mode;
    Levels levels;
    std::int32_t edge;
    std::optional<ChannelButtonStates> buttons;
  } cases[] = {
      {"cmp", AutoCmp, {0, 1, 0, 1, 1, 0, 0, 1}, 0, ChannelButtonStates{L, H, L, H, H, L, L, H}},
      {"cmp, levels no click makes", AutoCmp, {2, 0, 255, 1, 0, 128, 0, 7}, 9,
       ChannelButtonStates{H, L, H, H, L, H, L, H}},
      {"edge on channel 6 rising", AutoEdge, {0, 0, 0, 0, 0, 1, 0, 0}, 5,
       ChannelButtonStates{Empty, Empty, Empty, Empty, Empty, Rise, Empty, Empty}},
      {"edge on channel 1 falling, others' levels not shown", AutoEdge, {0, 1, 1, 1, 1, 1, 1, 1},
       0, ChannelButtonStates{Fall, Empty, Empty, Empty, Empty, Empty, Empty, Empty}},
      {"edge level 200 shows rising", AutoEdge, {0, 0, 0, 0, 0, 0, 0, 200}, 7,
       ChannelButtonStates{Empty, Empty, Empty, Empty, Empty, Empty, Empty, Rise}},
      {"edge channel 8 names no button", AutoEdge, {1, 1, 1, 1, 1, 1, 1, 1}, 8,
       ChannelButtonStates{Empty, Empty, Empty, Empty, Empty, Empty, Empty, Empty}},
      {"edge channel 255 names no button", AutoEdge, {}, 255,
       ChannelButtonStates{Empty, Empty, Empty, Empty, Empty, Empty, Empty, Empty}},
      {"manual", Manual, {1, 0, 1, 0, 1, 0, 1, 0}, 3,
       ChannelButtonStates{Off, Off, Off, Off, Off, Off, Off, Off}},
      {"mode 3 leaves the buttons", 3, {1, 1, 1, 1, 1, 1, 1, 1}, 1, std::nullopt},
      {"mode 255 leaves the buttons", 255, {}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    Bytes image;
    // Four zero samples are enough here, because only the header decides the buttons.
    const auto loaded = LoadFile(1024, 0, c.mode, c.levels, c.edge, Bytes(4, 0), image);
    ASSERT_TRUE(loaded) << c.name;
    EXPECT_EQ(loaded->Buttons, c.buttons) << c.name;
  }
}

TEST(LoadCapture, KeepsOutOfRangeValuesSoThatSavingAgainWritesTheSameBytes) {
  Bytes image;
  const Levels levels = {0, 1, 2, 255, 17, 0, 1, 128};
  // Frequency 7, mode 9, level 255 and edge 200 are all kept as read. The second build from the
  // loaded values must therefore match the original image exactly.
  const auto loaded = LoadFile(1000, 7, 9, levels, 200, {0x12, 0x34}, image);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->ActiveSettings.FrequencyIndex, 7);
  EXPECT_EQ(loaded->ActiveSettings.TriggerMode, 9);
  EXPECT_EQ(loaded->Pattern, (TriggerPattern{levels, 200}));
  const CaptureSettings& s = loaded->ActiveSettings;
  EXPECT_EQ(BuildCaptureImage(s.BufferSize, s.FrequencyIndex, s.TriggerMode,
                              loaded->Pattern.TriggerLevels, loaded->Pattern.EdgeChannel,
                              loaded->Samples),
            image);
}

TEST(ChannelButtonsForPattern, EdgeChannelOutsideTheButtonsLightsNone) {
  // A pattern held in memory is 32-bit; no button may be indexed by it either way.
  for (const std::int32_t edge : {-1, -8, 8, 1 << 20, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max()}) {
    const auto buttons = ChannelButtonsForPattern(AutoEdge, {{1, 1, 1, 1, 1, 1, 1, 1}, edge});
    EXPECT_EQ(buttons, (ChannelButtonStates{Empty, Empty, Empty, Empty, Empty, Empty, Empty,
                                            Empty}))
        << edge;
  }
  // Any nonzero level, including negative ones, maps to the high glyph, and any nonzero edge level
  // maps to the rising glyph.
  EXPECT_EQ(LevelGlyph(-1), G::Image2);
  EXPECT_EQ(EdgeGlyph(-1), G::Image4);
}

}  // namespace
}  // namespace kvx
