#pragma once
// The state change of opening a capture file, kept apart from the window so that it can be
// tested and fuzzed: the window applies the result and then rebuilds the traces.
//
// A sound file may carry values that our writer never produces: a frequency index above 3, a
// trigger mode above 2, a level other than 0 or 1, an edge channel above 7. They are accepted
// and kept exactly as stored, so that saving a loaded capture again writes the same bytes, and
// every reader of them copes: the summary line leaves an unknown frequency or mode out, the
// acquire command treats a non-zero level as high or rising. Only the channel buttons' display
// is made safe (see settings/trigger_glyphs.h): a non-zero level shows as H or a rising edge,
// an edge channel outside 0..7 lights no button, and a mode other than Auto CMP, Auto EDGE or
// Manual leaves the buttons as they are.
#include <cstddef>
#include <optional>

#include "capture/samples.h"
#include "files/capture_image.h"
#include "settings/capture_settings.h"
#include "settings/trigger_pattern.h"

namespace kvx {

struct LoadedCapture {
  // Both copies take the stored buffer size, frequency index and trigger mode; each keeps its
  // own port name, which a file does not carry.
  CaptureSettings PendingSettings;
  CaptureSettings ActiveSettings;
  TriggerPattern Pattern;
  SampleBuffer Samples;
  // The number shown in the last status panel before " Bytes read": the file length less 14.
  std::size_t BytesRead = 0;
  // nullopt: the stored trigger mode is none of the three, leave the buttons as they are.
  std::optional<ChannelButtonStates> Buttons;
};

// The new capture state from a parsed file and the current settings pair; nullopt when the
// file is not sound (then nothing may change). Copies the samples once.
std::optional<LoadedCapture> LoadCapture(const ParsedCapture& file, const CaptureSettings& pending,
                                         const CaptureSettings& active);

}  // namespace kvx
