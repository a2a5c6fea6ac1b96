// Fuzzes Open's path from the bytes read to the new capture state: the check byte, the split
// into fields and the load state change. Every input is tried as it is and, when long enough,
// with its own CRC appended, which makes it sound, so that the load is reached on every run
// and not only for the one input in 256 whose check byte happens to match.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "device/crc8.h"
#include "files/capture_image.h"
#include "files/capture_load.h"
#include "settings/capture_settings.h"

namespace kvx {
namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "capture file property broken: %s\n", what);
  std::abort();
}

void CheckButtons(const ParsedCapture& parsed, const std::optional<ChannelButtonStates>& buttons) {
  const std::uint8_t mode = parsed.TriggerMode;
  Require(buttons.has_value() == (mode <= Manual), "buttons left alone only for unknown modes");
  if (!buttons) return;
  for (int k = 0; k < kChannelCount; ++k) {
    const ChannelButtonState& b = (*buttons)[k];
    const bool high = parsed.TriggerLevels[k] != 0;
    Require(b.Glyph <= GlyphImage::Image5, "glyph is one of the five");
    Require(b.Enabled == (mode != Manual), "only Manual disables the buttons");
    switch (mode) {
      case AutoCmp:
        Require(b.Glyph == (high ? GlyphImage::Image2 : GlyphImage::Image1), "level glyph");
        break;
      case AutoEdge:
        Require(b.Glyph == (parsed.EdgeChannel != k ? GlyphImage::Image5
                            : high                  ? GlyphImage::Image4
                                                    : GlyphImage::Image3),
                "edge glyph only on the edge channel");
        break;
      default: Require(b.Glyph == GlyphImage::Image5, "Manual shows no glyph");
    }
  }
}

void CheckImage(std::span<const std::uint8_t> bytes) {
  const ParsedCapture parsed = ParseCaptureImage(bytes);
  Require(parsed.Sound == (bytes.size() >= kCaptureFileOverhead && Crc8(bytes) == 0),
          "sound exactly when long enough and the CRC folds to 0");

  const CaptureSettings pending{5, 777, 7, "COM4"};
  const CaptureSettings active{1, 2048, AutoEdge, "COM2"};
  const std::optional<LoadedCapture> loaded = LoadCapture(parsed, pending, active);
  Require(loaded.has_value() == parsed.Sound, "only a sound file loads");
  if (!loaded) return;

  Require(parsed.Samples.size() == bytes.size() - kCaptureFileOverhead, "n = length - 14");
  Require(parsed.Samples.data() == bytes.data() + kCaptureHeaderSize, "samples start at 13");
  Require(loaded->Samples.size() == parsed.Samples.size() &&
              std::equal(loaded->Samples.begin(), loaded->Samples.end(), parsed.Samples.begin()),
          "samples copied in order");
  Require(loaded->BytesRead == bytes.size() - kCaptureFileOverhead, "panel value L - 14");
  Require(loaded->PendingSettings.PortName == pending.PortName &&
              loaded->ActiveSettings.PortName == active.PortName,
          "port names kept");
  for (const CaptureSettings* s : {&loaded->PendingSettings, &loaded->ActiveSettings})
    Require(s->BufferSize == parsed.SampleCount && s->FrequencyIndex == parsed.FrequencyIndex &&
                s->TriggerMode == parsed.TriggerMode,
            "both settings copies take the stored values");
  Require(loaded->Pattern.TriggerLevels == parsed.TriggerLevels &&
              loaded->Pattern.EdgeChannel == parsed.EdgeChannel,
          "pattern kept as stored");
  CheckButtons(parsed, loaded->Buttons);

  // Saving what was loaded must write the file back byte for byte.
  const CaptureSettings& a = loaded->ActiveSettings;
  const std::vector<std::uint8_t> saved = BuildCaptureImage(
      a.BufferSize, a.FrequencyIndex, a.TriggerMode, loaded->Pattern.TriggerLevels,
      loaded->Pattern.EdgeChannel, loaded->Samples);
  Require(std::equal(saved.begin(), saved.end(), bytes.begin(), bytes.end()),
          "load then save gives the same bytes");
}

}  // namespace
}  // namespace kvx

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  kvx::CheckImage(input);
  if (size >= kvx::kCaptureHeaderSize) {
    std::vector<std::uint8_t> sealed(input.begin(), input.end());
    sealed.push_back(kvx::Crc8(input));
    kvx::Require(kvx::ParseCaptureImage(sealed).Sound, "input with its CRC appended is sound");
    kvx::CheckImage(sealed);
  }
  return 0;
}
