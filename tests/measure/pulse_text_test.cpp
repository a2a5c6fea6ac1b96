/*
 * Tests PulseText, which writes a channel's pulse as a readout text for a sample-rate index and a
 * decimal separator. It also tests PointerTargetAt, which maps a paint-box point to a channel
 * index and a sample. Each PulseText case is compared with a literal string. PointerTargetAt is
 * checked at zooms 1 to 8 against the row layout of a 768-pixel-high screen.
 */
#include "measure/pulse_text.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "measure/pointer_target.h"

namespace kvx {
namespace {

// Sample-rate indexes as PulseText takes them; the rows below use 7 and -1 for captures whose text
// counts samples.
constexpr std::int32_t k2MHz = 0, k200kHz = 1, k20kHz = 2, k2kHz = 3;

// Start is fixed at 100, so only the width, the period and the high time can change the text.
Pulse Closed(bool high, std::int64_t width, std::int64_t period, std::int64_t highTime) {
  return Pulse{high, 100, 100 + width, false, false, period, highTime};
}
Pulse Open(bool high, std::int64_t width, bool atStart) {
  return Pulse{high, 0, width, atStart, !atStart, std::nullopt, std::nullopt};
}

struct TextCase {
  int channel;
  Pulse pulse;
  std::int32_t frequencyIndex;
  const char* text;
};

// First row: 25 samples at 2 MHz, 0.5 us each, are 12.5 us. The period of 50 samples is 25 us, or
// 40 kHz, and the duty is 25 / 50 = 50 %. In the fifth row, a low pulse, the duty comes from the
// high time, 21 / 24 = 87.5 %, and not from the width of 3.
const TextCase kTexts[] = {
    {2, Closed(true, 25, 50, 25), k2MHz, "Ch. 3: high, 12.5 us\nperiod 25.0 us (40.0000 kHz), duty 50 %"},
    {0, Closed(false, 2000, 3000, 1000), k2MHz, "Ch. 1: low, 1.0000 ms\nperiod 1.5000 ms (666.6667 Hz), duty 33.3 %"},
    {7, Closed(true, 1, 32768, 1), k2MHz, "Ch. 8: high, 0.5 us\nperiod 16.3840 ms (61.0352 Hz), duty 0 %"},
    {3, Closed(true, 7, 200, 7), k200kHz, "Ch. 4: high, 35 us\nperiod 1.000 ms (1000.0000 Hz), duty 3.5 %"},
    {4, Closed(false, 3, 24, 21), k20kHz, "Ch. 5: low, 150 us\nperiod 1.20 ms (833.3333 Hz), duty 87.5 %"},
    {5, Closed(true, 1, 2000, 1), k2kHz, "Ch. 6: high, 0.5 ms\nperiod 1.0000 s (1.0000 Hz), duty 0.1 %"},
    {6, Closed(true, 2, 3, 2), k2kHz, "Ch. 7: high, 1.0 ms\nperiod 1.5 ms (666.6667 Hz), duty 66.7 %"},
    // Open at either end: a lower bound for the width, nothing about the period.
    {0, Open(true, 3, true), k2MHz, "Ch. 1: high, \u2265 1.5 us"},
    {1, Open(false, 32768, false), k20kHz, "Ch. 2: low, \u2265 1638.40 ms"},
    // No time base: whole samples.
    {7, Closed(true, 12, 24, 12), 7, "Ch. 8: high, 12 samples\nperiod 24 samples, duty 50 %"},
    {0, Open(false, 1, false), -1, "Ch. 1: low, \u2265 1 sample"},
};

TEST(PulseText, SaysWidthPeriodFrequencyAndDutyInTheReadoutsTerms) {
  for (const TextCase& c : kTexts)
    EXPECT_EQ(PulseText(c.channel, c.pulse, c.frequencyIndex, "."), c.text) << c.text;
}

TEST(PulseText, UsesTheUsersDecimalSeparator) {
  // The "," stands in every decimal point: the width, the period, the frequency and the duty.
  EXPECT_EQ(PulseText(2, Closed(true, 25, 75, 25), k2MHz, ","),
            "Ch. 3: high, 12,5 us\nperiod 37,5 us (26,6667 kHz), duty 33,3 %");
}

// At 1024 x 768 the rows' separators lie at 24, 96, ..., 600.
constexpr RowLayout kLayout = RowLayout::FromScreenHeight(768);

TEST(PointerTarget, TheRowAndTheSampleUnderThePointerAtEveryZoom) {
  struct Case {
    std::int32_t x, y;
    std::optional<PointerTarget> at;
  };
  constexpr std::int64_t kSamples = 1000;
  for (const std::int32_t zoom : {1, 2, 4, 8}) {
    // At zoom z, sample s covers x from s * z to s * z + z - 1; at zoom 4, x = 3 * 4 + 2 = 14
    // gives sample 3. Rows are (600 - 24) / 8 = 72 pixels high and each separator belongs to the
    // row below it, so y 96 is channel index 1 and y 599 is channel index 7.
    const Case cases[] = {
        {0, 24, PointerTarget{0, 0}},                    // the top separator belongs to channel 1
        {zoom - 1, 95, PointerTarget{0, 0}},             // still sample 0, last row of channel 1
        {zoom, 96, PointerTarget{1, 1}},
        {3 * zoom + zoom / 2, 599, PointerTarget{7, 3}},
        {999 * zoom + zoom - 1, 300, PointerTarget{3, 999}},
        {1000 * zoom, 300, std::nullopt},                // past the last sample
        {-1, 300, std::nullopt},
        {10, 23, std::nullopt},                          // above the rows
        {10, 600, std::nullopt},                         // on the bottom separator and below
    };
    for (const Case& c : cases)
      EXPECT_EQ(PointerTargetAt(kLayout, zoom, kSamples, c.x, c.y), c.at)
          << "zoom " << zoom << " at " << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace kvx
