// The overview's time axis: round steps that leave room between their texts at the picture's
// width, times written as the cursor readouts write them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "overview/time_axis.h"

namespace kvx {

void PrintTo(const AxisTick& tick, std::ostream* out) {
  *out << "{" << tick.X << ", " << tick.Sample << ", \"" << tick.Text << "\"}";
}

namespace {

// Texts 6 pixels a character, 10 pixels apart at least.
constexpr std::int32_t kCharWidth = 6;
constexpr std::int32_t kGap = 10;
std::int32_t Width(std::string_view text) {
  return static_cast<std::int32_t>(text.size()) * kCharWidth;
}

std::vector<AxisTick> Ticks(std::int64_t samples, std::int32_t width, std::int32_t frequency) {
  return TimeAxisTicks(OverviewScale(samples, width), frequency, ".", Width, kGap);
}

TEST(TimeAxis, RoundStepsAsCloseAsTheTextsAllow) {
  struct Case {
    std::int64_t samples;
    std::int32_t width;
    std::int32_t frequency;
    std::vector<AxisTick> ticks;
  };
  const Case cases[] = {
      // 2MHz, 1024 samples in 400 pixels: 40 samples (20 us) are 15 pixels, too close for
      // "20.0 us"; 100 samples (50 us) 39, too close for "350.0 us"; 200 (100 us) are 78.
      {1024, 400, 0,
       {{0, 0, "0.0 us"}, {78, 200, "100.0 us"}, {156, 400, "200.0 us"}, {234, 600, "300.0 us"},
        {312, 800, "400.0 us"}, {390, 1000, "500.0 us"}}},
      // 2kHz: a sample is 0.5 ms; 4 samples (2 ms) 80 pixels apart.
      {16, 320, 3, {{0, 0, "0.0 ms"}, {80, 4, "2.0 ms"}, {160, 8, "4.0 ms"}, {240, 12, "6.0 ms"}}},
      // 200kHz in ms past 1000 us, as the readouts step up: 400 samples are 2 ms.
      {1200, 240, 1, {{0, 0, "0 us"}, {80, 400, "2.000 ms"}, {160, 800, "4.000 ms"}}},
      // Wide enough for every sample.
      {3, 300, 2, {{0, 0, "0 us"}, {100, 1, "50 us"}, {200, 2, "100 us"}}},
      // No time base: samples counted in steps of 1, 2 and 5.
      {1000, 100, 7, {{0, 0, "0"}, {50, 500, "500"}}},
      // Too narrow for two texts: the start alone.
      {3, 5, 0, {{0, 0, "0.0 us"}}},
      {0, 500, 0, {}},
      {100, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.samples) + " samples in " + std::to_string(c.width));
    EXPECT_EQ(Ticks(c.samples, c.width, c.frequency), c.ticks);
  }
}

TEST(TimeAxis, NeighbouringTextsNeverMeetAtAnyWidth) {
  for (const std::int64_t samples : {1024, 32768, 1048576})
    for (std::int32_t frequency = 0; frequency < 4; ++frequency)
      for (std::int32_t width = 40; width <= 4000; width += 37) {
        const std::vector<AxisTick> ticks = Ticks(samples, width, frequency);
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(ticks.front().Sample, 0);
        for (std::size_t i = 1; i < ticks.size(); ++i) {
          const AxisTick& a = ticks[i - 1];
          const AxisTick& b = ticks[i];
          ASSERT_GE(b.X - a.X, (Width(a.Text) + Width(b.Text)) / 2 + kGap)
              << samples << " samples at " << width << ", frequency " << frequency << ": "
              << a.Text << " and " << b.Text;
          ASSERT_LT(b.X, width);
        }
      }
}

}  // namespace
}  // namespace kvx
