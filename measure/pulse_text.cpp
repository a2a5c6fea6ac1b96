#include "measure/pulse_text.h"

#include <limits>

#include "cursors/number_format.h"
#include "cursors/readouts.h"
#include "settings/capture_settings.h"
#include "view/label_column.h"

namespace kvx {
namespace {

// A distance of whole samples in the readouts' own terms: at one pixel per sample, a paint-box
// distance is a number of samples. Captures hold far fewer samples than the 32-bit range.
std::int32_t AsDistance(std::int64_t samples) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(samples < kMax ? samples : kMax);
}

std::string SampleCountText(std::int64_t samples) {
  return std::to_string(samples) + (samples == 1 ? " sample" : " samples");
}

}  // namespace

std::string PulseText(int channel, const Pulse& pulse, std::int32_t frequencyIndex,
                      std::string_view decimalSeparator) {
  const bool hasTimeBase = SamplePeriodNs(static_cast<std::uint32_t>(frequencyIndex)).has_value();
  const auto time = [&](std::int64_t samples) {
    return hasTimeBase ? TimeText(AsDistance(samples), frequencyIndex, 1, decimalSeparator)
                       : SampleCountText(samples);
  };

  std::string text = ChannelLabelText(channel) + (pulse.High ? ": high, " : ": low, ");
  if (pulse.OpenStart || pulse.OpenEnd) {
    text += kAtLeastSign;
    text += ' ';
  }
  text += time(pulse.Width());
  if (!pulse.Period || !pulse.HighTime) return text;

  text += "\nperiod " + time(*pulse.Period);
  if (hasTimeBase)
    text +=
        " (" + FrequencyText(AsDistance(*pulse.Period), frequencyIndex, 1, decimalSeparator) + ")";
  const double duty = 100.0 * static_cast<double>(*pulse.HighTime) / *pulse.Period;
  text += ", duty " + FormatFloat("##0.#", duty, decimalSeparator) + " %";
  return text;
}

}  // namespace kvx
