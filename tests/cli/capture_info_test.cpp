/*
 * Checks the texts given for a header's trigger, frequency index and duration, where values
 * outside the known ones are written as stored.
 */
#include "cli/capture_info.h"

#include <gtest/gtest.h>

#include "settings/capture_settings.h"

namespace kvx::cli {
namespace {

TEST(CaptureInfo, TriggerInWordsAndUnknownValuesAsStored) {
  struct Case {
    std::uint8_t mode;
    TriggerPattern pattern;
    const char* text;
  };
  // In CMP mode each level reads 1 as H and 0 as L, and the channel byte is ignored. In EDGE mode
  // the channel is shown counted from 1, and its level gives the direction: 1 is rising, 0 is
  // falling. A channel past 8 drops the direction.
  const Case cases[] = {
      {AutoCmp, {{1, 0, 0, 0, 0, 0, 0, 0}, 0}, "Auto CMP: H L L L L L L L"},
      {AutoCmp, {{0, 1, 0, 0, 0, 0, 0, 1}, 3}, "Auto CMP: L H L L L L L H"},
      {AutoCmp, {{0, 7, 0, 0, 0, 0, 0, 255}, 0}, "Auto CMP: L unknown (7) L L L L L unknown (255)"},
      {AutoEdge, {{0, 0, 0, 0, 1, 0, 0, 0}, 4}, "Auto EDGE: channel 5 rising"},
      {AutoEdge, {{1, 1, 1, 1, 1, 1, 1, 0}, 7}, "Auto EDGE: channel 8 falling"},
      {AutoEdge, {{0, 0, 3, 0, 0, 0, 0, 0}, 2}, "Auto EDGE: channel 3 edge unknown (3)"},
      {AutoEdge, {{1, 1, 1, 1, 1, 1, 1, 1}, 9}, "Auto EDGE: channel unknown (9)"},
      {Manual, {{1, 1, 1, 1, 1, 1, 1, 1}, 5}, "Manual"},
      {7, {}, "unknown (7)"},
  };
  for (const Case& c : cases) EXPECT_EQ(TriggerDescription(c.mode, c.pattern), c.text);
}

TEST(CaptureInfo, FrequencyAndDuration) {
  EXPECT_EQ(FrequencyDescription(0), "2MHz");
  EXPECT_EQ(FrequencyDescription(3), "2kHz");
  EXPECT_EQ(FrequencyDescription(4), "unknown (4)");
  // Duration is samples over rate: 1024 at 2 MHz is 512 us and 32768 at 2 kHz is 16.384 s, written
  // with one, three and four decimals for us, ms and s.
  EXPECT_EQ(DurationDescription(1024, 0), "512.0 us");
  EXPECT_EQ(DurationDescription(2048, 1), "10.240 ms");
  EXPECT_EQ(DurationDescription(32768, 3), "16.3840 s");
  EXPECT_EQ(DurationDescription(1024, 200), "unknown");
}

}  // namespace
}  // namespace kvx::cli
