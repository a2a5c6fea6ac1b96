/*
 * Builds the summary by appending each setting in turn. Each stored index is checked against its
 * table's count before indexing, while the buffer size is printed as a number whatever its value.
 */
#include "settings/capture_settings.h"

namespace kvx {

std::string SettingsSummary(const CaptureSettings& settings) {
  std::string text = " Settings: ";
  if (settings.FrequencyIndex < kFrequencyCount) {
    text += kFrequencyNames[settings.FrequencyIndex];
    text += ", ";
  }
  text += std::to_string(settings.BufferSize);
  text += " samples, ";
  if (settings.TriggerMode < kTriggerModeCount) {
    text += kTriggerModeNames[settings.TriggerMode];
    text += ", ";
  }
  text += settings.PortName;
  text += " ";
  return text;
}

}  // namespace kvx
