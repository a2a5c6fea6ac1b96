#include "overview/time_axis.h"

#include <algorithm>

#include "cursors/readouts.h"
#include "settings/capture_settings.h"

namespace kvx {

namespace {

// Round steps in samples, smallest first: with a period of 5 x 10^k seconds, 2, 4 and 10
// samples are 1, 2 and 5 x 10^(k+1) seconds, and so on by tens; without one, 1, 2, 5, 10...
std::int64_t StepAt(std::size_t index, bool hasTimeBase) {
  constexpr std::int64_t kTimed[] = {1, 2, 4};
  constexpr std::int64_t kCounted[] = {1, 2, 5};
  std::int64_t step = (hasTimeBase ? kTimed : kCounted)[index % 3];
  for (std::size_t i = 0; i < index / 3; ++i) step *= 10;
  return step;
}

}  // namespace

std::vector<AxisTick> TimeAxisTicks(const OverviewScale& scale, std::int32_t frequencyIndex,
                                    std::string_view decimalSeparator, const TextWidth& width,
                                    std::int32_t gap) {
  const std::int64_t samples = scale.Samples();
  if (samples == 0 || scale.Width() <= 0) return {};
  const bool hasTimeBase = SamplePeriodNs(static_cast<std::uint32_t>(frequencyIndex)).has_value();
  const auto text = [&](std::int64_t sample) {
    // Samples are fewer than 2^21, well inside the readouts' 32-bit x at zoom 1.
    return hasTimeBase
               ? TimeText(static_cast<std::int32_t>(sample), frequencyIndex, 1, decimalSeparator)
               : std::to_string(sample);
  };
  const auto columnOf = [&](std::int64_t sample) {
    return static_cast<std::int32_t>(sample * scale.Width() / samples);
  };
  for (std::size_t index = 0;; ++index) {
    const std::int64_t step = StepAt(index, hasTimeBase);
    const std::int64_t spacing = step * scale.Width() / samples;  // at least, between two ticks
    // A step as long as the capture leaves the one tick at its start.
    const bool last = step >= samples;
    if (spacing < gap && !last) continue;
    std::vector<AxisTick> ticks;
    std::int32_t widest = 0;
    for (std::int64_t sample = 0; sample < samples; sample += step) {
      ticks.push_back({columnOf(sample), sample, text(sample)});
      widest = std::max(widest, width(ticks.back().Text));
    }
    if (last || spacing >= widest + gap) return ticks;
  }
}

}  // namespace kvx
