/*
 * Turns a capture's samples into the bytes of an export, or into an error text with no bytes.
 * ExportFormatOfName maps a file name's extension to a format. ExportCapture rejects an empty
 * capture, sends a picture straight to the PNG module, which needs no time base, and otherwise
 * first needs the sampling period of the frequency index. VCD and CSV are built as text in memory
 * and copied into bytes; a sigrok session comes from a module loaded at call time, written while
 * stop signals are held back.
 */
#include "export/capture_export.h"

#include <algorithm>
#include <cctype>

#include "export/csv_writer.h"
#include "export/modules.h"
#include "export/vcd_writer.h"
#include "files/stop_signal_hold.h"
#include "settings/capture_settings.h"

namespace kvx {

namespace {

// Copies each character into one byte, unchanged.
std::vector<std::uint8_t> BytesOf(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

ExportResult Picture(std::span<const Sample> samples, const DiagramView& view) {
  // For example, 5000 samples at zoom 8 give (4999 - 0) * 8 = 39992 pixels, more than 32767, so
  // the picture is refused.
  if (!(view.From < view.To && view.To <= samples.size()) ||
      DiagramPictureWidth(samples.size(), view) > kMaxDiagramPictureWidth)
    return {{}, "the picture asked for does not fit the capture"};
  std::string error;
  // The module is loaded when it is needed; on failure it returns null and leaves its reason in
  // error.
  const PngModule* module = LoadPngModule(error);
  if (module == nullptr) return {{}, "cannot draw pictures: " + error};
  QByteArray png;
  if (!module->RenderPng(samples, view, png))
    return {{}, "cannot make the picture (out of memory?)"};
  return {BytesOf(std::string_view(png.constData(), static_cast<std::size_t>(png.size()))), {}};
}

}  // namespace

std::optional<ExportFormat> ExportFormatOfName(std::string_view fileName) {
  // Only a dot after the last slash starts an extension, so "dir.v/run" has none.
  const std::size_t dot = fileName.rfind('.');
  const std::size_t slash = fileName.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return std::nullopt;
  const std::string_view extension = fileName.substr(dot + 1);
  for (const ExportFormatName& format : kExportFormats)
    if (std::ranges::equal(extension, format.Name, [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
      return format.Format;
  return std::nullopt;
}

ExportResult ExportCapture(std::span<const Sample> samples, std::uint8_t frequencyIndex,
                           const ExportRequest& request) {
  if (samples.empty()) return {{}, "the capture holds no samples"};
  // Checked before the time base, so a capture with an unknown frequency index can still be drawn.
  if (request.Format == ExportFormat::Png) return Picture(samples, request.Picture);
  const std::optional<std::uint32_t> period = SamplePeriodNs(frequencyIndex);
  if (!period)
    return {{},
            "the capture has the unknown frequency index " + std::to_string(frequencyIndex) +
                ", so its samples have no time base; only a picture can show it"};
  // Png cannot arrive here; it was handled above, and listing it with Sr keeps the switch
  // complete.
  switch (request.Format) {
    case ExportFormat::Vcd: return {BytesOf(VcdText(*period, samples)), {}};
    case ExportFormat::Csv: return {BytesOf(CsvText(*period, samples, request.ChangesOnly)), {}};
    case ExportFormat::Png:
    case ExportFormat::Sr: break;
  }
  std::string error;
  const SrModule* module = LoadSrModule(error);
  if (module == nullptr) return {{}, "cannot write sigrok sessions: " + error};
  // libsigrok writes the session into a temporary folder of its own, which is read back and
  // removed before a stop signal may end the process.
  const StopSignalHold hold;
  decode::SessionFile session = module->WriteSession(samples, *SampleRateHz(frequencyIndex));
  if (!session.Error.empty()) return {{}, std::move(session.Error)};
  return {std::move(session.Bytes), {}};
}

}  // namespace kvx
