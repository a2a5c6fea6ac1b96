#pragma once
// A capture written for other programs: a value change dump, comma-separated values, a picture
// of its timing diagram or a sigrok session. korvex-cli's export and the window's Export... make
// their bytes here, from the samples and the frequency index alone, so that both write the same.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/samples.h"
#include "export/diagram_view.h"

namespace kvx {

enum class ExportFormat { Vcd, Csv, Png, Sr };

struct ExportFormatName {
  ExportFormat Format;
  // What korvex-cli's --format takes, and the extension of the file written.
  std::string_view Name;
  // What the window calls it.
  std::string_view Description;
};
inline constexpr ExportFormatName kExportFormats[] = {
    {ExportFormat::Vcd, "vcd", "Value change dump"},
    {ExportFormat::Csv, "csv", "Comma-separated values"},
    {ExportFormat::Png, "png", "PNG picture of the diagram"},
    {ExportFormat::Sr, "sr", "sigrok session"},
};
constexpr const ExportFormatName& NameOf(ExportFormat format) {
  return kExportFormats[static_cast<int>(format)];
}

// The format a file name's extension names, in any case ("run.PNG"), if it names one.
std::optional<ExportFormat> ExportFormatOfName(std::string_view fileName);

struct ExportRequest {
  ExportFormat Format = ExportFormat::Vcd;
  bool ChangesOnly = false;  // csv: only the first row and the rows where a level changes
  // png: the part of the capture and its zoom or width; To is the number of samples for all.
  DiagramView Picture;
};

struct ExportResult {
  std::vector<std::uint8_t> Bytes;
  std::string Error;  // why there are no bytes; empty when Bytes hold the export
};

// The export of `samples` (not empty). VCD, CSV and sr need a time base, one of the four known
// frequency indexes; a picture needs its view within the samples and at most
// kMaxDiagramPictureWidth wide. PNG and sr load their modules (export_modules.h) here.
ExportResult ExportCapture(std::span<const Sample> samples, std::uint8_t frequencyIndex,
                           const ExportRequest& request);

}  // namespace kvx
