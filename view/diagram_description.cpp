/*
 * Builds the accessible text for the timing diagram from a sample count and a frequency index; the
 * rate is named only for an index inside the frequency table.
 */
#include "view/diagram_description.h"

#include "capture/samples.h"
#include "settings/capture_settings.h"

namespace kvx {

std::string DiagramDescription(std::size_t samples, std::uint32_t frequencyIndex) {
  std::string text = "Timing diagram, " + std::to_string(kChannelCount) + " channels, ";
  if (samples == 0) return text + "no samples";
  // A count of 1 takes the singular; every other count takes the plural.
  text += std::to_string(samples) + (samples == 1 ? " sample" : " samples");
  if (frequencyIndex < static_cast<std::uint32_t>(kFrequencyCount))
    text += std::string(" at ") + kFrequencyNames[frequencyIndex];
  return text;
}

}  // namespace kvx
