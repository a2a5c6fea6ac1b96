#include "cursors/readouts.h"

#include <array>
#include <cassert>
#include <cmath>
#include <limits>

#include "cursors/number_format.h"
#include "settings/capture_settings.h"

namespace kvx {
namespace {

enum class TimeUnit { Micro, Milli, Second };

struct Period {
  double Length;  // one sample, in Unit
  TimeUnit Unit;
};

constexpr double InMicroseconds(std::uint32_t ns) { return ns / 1000.0; }
constexpr double InMilliseconds(std::uint32_t ns) { return ns / 1000000.0; }

// Period of one sample by frequency index (2 MHz, 200 kHz, 20 kHz, 2 kHz), in the unit its
// readouts start from.
constexpr std::array<Period, 4> kSamplePeriods{{
    {InMicroseconds(kSamplePeriodsNs[0]), TimeUnit::Micro},
    {InMicroseconds(kSamplePeriodsNs[1]), TimeUnit::Micro},
    {InMicroseconds(kSamplePeriodsNs[2]), TimeUnit::Micro},
    {InMilliseconds(kSamplePeriodsNs[3]), TimeUnit::Milli},
}};
static_assert(kSamplePeriods[0].Length == 0.5 && kSamplePeriods[3].Length == 0.5);

Period SamplePeriod(std::int32_t frequencyIndex) {
  // A capture file may carry any index; the fastest rate's period keeps the texts meaningful.
  if (frequencyIndex < 0 || frequencyIndex >= static_cast<std::int32_t>(kSamplePeriods.size()))
    return kSamplePeriods[0];
  return kSamplePeriods[static_cast<std::size_t>(frequencyIndex)];
}

constexpr std::string_view UnitText(TimeUnit unit) {
  switch (unit) {
    case TimeUnit::Micro: return " us";
    case TimeUnit::Milli: return " ms";
    case TimeUnit::Second: break;
  }
  return " s";
}

constexpr TimeUnit NextUnit(TimeUnit unit) {
  return unit == TimeUnit::Micro ? TimeUnit::Milli : TimeUnit::Second;
}

// Patterns of the time texts by frequency index and unit: as many decimals as a whole number
// of sampling periods needs. Empty where no time of that index is ever shown in that unit.
constexpr std::array<std::array<std::string_view, 3>, 4> kTimePatterns{{
    {"##0.0", "#.0000", ""},
    {"##0", "##.000", ""},
    {"##0", "###.00", ""},
    {"", "##0.0", "#.0000"},
}};

std::string_view TimePattern(std::int32_t frequencyIndex, TimeUnit unit) {
  if (frequencyIndex < 0 || frequencyIndex >= static_cast<std::int32_t>(kTimePatterns.size()))
    return {};
  return kTimePatterns[static_cast<std::size_t>(frequencyIndex)][static_cast<std::size_t>(unit)];
}

constexpr std::string_view kFrequencyPattern = "##0.0000";

// A time of a thousand units or more is shown in the next unit up; only once.
constexpr double kStepUpAt = 1000.0;

struct Time {
  double Value;
  TimeUnit Unit;
};

Time BaseTime(std::int32_t snapped, std::int32_t frequencyIndex, std::int32_t zoom) {
  const Period period = SamplePeriod(frequencyIndex);
  return {static_cast<double>(snapped) * period.Length / zoom, period.Unit};
}

}  // namespace

std::int32_t SnapToSample(std::int32_t x, std::int32_t zoom) {
  assert(zoom > 0);
  const std::int32_t down = x / zoom * zoom;
  if (x - down > zoom / 2 && down <= std::numeric_limits<std::int32_t>::max() - zoom)
    return down + zoom;
  return down;
}

std::string TimeText(std::int32_t x, std::int32_t frequencyIndex, std::int32_t zoom,
                     std::string_view decimalSeparator) {
  Time t = BaseTime(SnapToSample(x, zoom), frequencyIndex, zoom);
  if (t.Value >= kStepUpAt) {
    // To the nearest ten-thousandth, which clears the binary residue of the factor 0.001; the
    // times are whole multiples of 0.0005 here, so no tie ever reaches the rounding.
    t.Value = std::round(t.Value * 0.001 * 10000.0) / 10000.0;
    t.Unit = NextUnit(t.Unit);
  }
  const std::string_view pattern = TimePattern(frequencyIndex, t.Unit);
  std::string text =
      pattern.empty() ? std::string() : FormatFloat(pattern, t.Value, decimalSeparator);
  text += UnitText(t.Unit);
  return text;
}

std::string FrequencyText(std::int32_t distance, std::int32_t frequencyIndex, std::int32_t zoom,
                          std::string_view decimalSeparator) {
  const std::int32_t snapped = SnapToSample(distance, zoom);
  if (snapped <= 0) return std::string(kInfinityText);
  Time t = BaseTime(snapped, frequencyIndex, zoom);
  if (t.Value >= kStepUpAt) {
    t.Value *= 0.001;
    t.Unit = NextUnit(t.Unit);
  }
  // A period in microseconds gives kilohertz, in milliseconds hertz, in seconds hertz.
  const bool kilo = t.Unit == TimeUnit::Micro;
  const double cycles = t.Unit == TimeUnit::Second ? 1.0 : 1000.0;
  return FormatFloat(kFrequencyPattern, cycles / t.Value, decimalSeparator) +
         std::string(kilo ? " kHz" : " Hz");
}

std::optional<CursorPair> PairPanelAt(std::int32_t x) {
  // Right edges of panels 4 to 7 for the panel widths 60, 60, 70, 70, 70, 90, 90, 90.
  if (x > 330 && x < 420) return CursorPair::XY;
  if (x > 420 && x < 510) return CursorPair::XZ;
  if (x > 510 && x < 600) return CursorPair::YZ;
  return std::nullopt;
}

}  // namespace kvx
