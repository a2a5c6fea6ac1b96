/*
 * Turns a sound parsed file into the state to show. The pending and the active settings each take
 * the file's buffer size, frequency index and trigger mode and keep their other fields; the
 * trigger pattern and the channel buttons come from the file, and the samples are copied out of
 * the parsed view.
 */
#include "files/capture_load.h"

#include "settings/trigger_glyphs.h"

namespace kvx {
namespace {

CaptureSettings WithFileSettings(CaptureSettings settings, const ParsedCapture& file) {
  settings.BufferSize = file.SampleCount;
  settings.FrequencyIndex = file.FrequencyIndex;
  settings.TriggerMode = file.TriggerMode;
  return settings;
}

}  // namespace

std::optional<LoadedCapture> LoadCapture(const ParsedCapture& file, const CaptureSettings& pending,
                                         const CaptureSettings& active) {
  // A file whose check byte does not match gives nothing.
  if (!file.Sound) return std::nullopt;
  LoadedCapture loaded;
  loaded.PendingSettings = WithFileSettings(pending, file);
  loaded.ActiveSettings = WithFileSettings(active, file);
  loaded.Pattern.TriggerLevels = file.TriggerLevels;
  loaded.Pattern.EdgeChannel = file.EdgeChannel;
  // The copy frees the loaded capture from the read bytes, which the parsed view depends on.
  loaded.Samples.assign(file.Samples.begin(), file.Samples.end());
  // The number of sample bytes, without the 14 bytes of header and check byte.
  loaded.BytesRead = file.Samples.size();
  loaded.Buttons = ChannelButtonsForPattern(file.TriggerMode, loaded.Pattern);
  return loaded;
}

}  // namespace kvx
