#include "cli/export_command.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <optional>
#include <span>
#include <string>

#include "app/app_info.h"
#include "cli/capture_check.h"
#include "cli/commands.h"
#include "cli/csv_writer.h"
#include "cli/diagram_picture.h"
#include "cli/output_file.h"
#include "cli/vcd_writer.h"
#include "decode/decode_run.h"
#include "decode/sigrok_session.h"
#include "files/file_io.h"
#include "settings/capture_settings.h"

namespace kvx::cli {

namespace {

enum class Format { Vcd, Csv, Png, Sr };

struct ExportOptions {
  QCommandLineOption Format{{QStringLiteral("f"), QStringLiteral("format")},
                            QStringLiteral("vcd (value change dump), csv, sr (a sigrok session "
                                           "for PulseView and sigrok-cli), or png (a picture of "
                                           "the diagram)."),
                            QStringLiteral("FORMAT")};
  QCommandLineOption Output{{QStringLiteral("o"), QStringLiteral("output")},
                            QStringLiteral("Where to write: OUT, or - for standard output (vcd "
                                           "and csv). Default: FILE with the format's extension."),
                            QStringLiteral("OUT")};
  QCommandLineOption Force{QStringLiteral("force"), QStringLiteral("Replace an existing OUT.")};
  QCommandLineOption ChangesOnly{QStringLiteral("changes-only"),
                                 QStringLiteral("csv: only the first row and the rows where a "
                                                "level changes.")};
  QCommandLineOption From{QStringLiteral("from"),
                          QStringLiteral("png: the first sample shown (default 0)."),
                          QStringLiteral("N")};
  QCommandLineOption To{QStringLiteral("to"),
                        QStringLiteral("png: one past the last sample shown (default: the "
                                       "number of samples)."),
                        QStringLiteral("N")};
  QCommandLineOption Zoom{QStringLiteral("zoom"),
                          QStringLiteral("png: pixels per sample, 1, 2, 4 or 8 (default 1)."),
                          QStringLiteral("Z")};
  QCommandLineOption Height{QStringLiteral("height"),
                            QStringLiteral("png: the screen height the window's layout is "
                                           "computed from, 600 to 2160 (default 768); the "
                                           "picture is 105 pixels less."),
                            QStringLiteral("H")};

  void AddTo(QCommandLineParser& parser) const {
    parser.addOptions({Format, Output, Force, ChangesOnly, From, To, Zoom, Height});
  }
};

std::optional<Format> FormatFromName(const QString& name) {
  if (name == QLatin1String("vcd")) return Format::Vcd;
  if (name == QLatin1String("csv")) return Format::Csv;
  if (name == QLatin1String("png")) return Format::Png;
  if (name == QLatin1String("sr")) return Format::Sr;
  return std::nullopt;
}

// A whole number in [minimum, maximum] from an option's text.
std::optional<std::int64_t> Number(const QString& text, std::int64_t minimum,
                                   std::int64_t maximum) {
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  if (!ok || value < minimum || value > maximum) return std::nullopt;
  return value;
}

struct PictureRequest {
  std::optional<std::int64_t> From, To;
  std::int32_t Zoom = 1;
  std::int32_t ScreenHeight = 768;
};

// Reads the picture options; prints the line and returns the exit status on a bad value.
std::optional<int> ReadPictureOptions(const QString& name, const QCommandLineParser& parser,
                                      const ExportOptions& options, PictureRequest& request) {
  const auto bad = [&](const QString& message) {
    PrintError(name, message);
    return kExitUsage;
  };
  if (parser.isSet(options.From) &&
      !(request.From = Number(parser.value(options.From), 0, kMaxCaptureSamples)))
    return bad(
        QStringLiteral("--from must be a sample number, not '%1'").arg(parser.value(options.From)));
  if (parser.isSet(options.To) &&
      !(request.To = Number(parser.value(options.To), 0, kMaxCaptureSamples)))
    return bad(
        QStringLiteral("--to must be a sample number, not '%1'").arg(parser.value(options.To)));
  if (parser.isSet(options.Zoom)) {
    const std::optional<std::int64_t> zoom = Number(parser.value(options.Zoom), 1, 8);
    if (!zoom || (*zoom & (*zoom - 1)) != 0)
      return bad(
          QStringLiteral("--zoom must be 1, 2, 4 or 8, not '%1'").arg(parser.value(options.Zoom)));
    request.Zoom = static_cast<std::int32_t>(*zoom);
  }
  if (parser.isSet(options.Height)) {
    const std::optional<std::int64_t> height =
        Number(parser.value(options.Height), kMinPictureScreenHeight, kMaxPictureScreenHeight);
    if (!height)
      return bad(QStringLiteral("--height must be %1 to %2, not '%3'")
                     .arg(kMinPictureScreenHeight)
                     .arg(kMaxPictureScreenHeight)
                     .arg(parser.value(options.Height)));
    request.ScreenHeight = static_cast<std::int32_t>(*height);
  }
  return std::nullopt;
}

// The picture as PNG bytes; prints the line and returns the exit status when it cannot be made.
std::optional<int> MakePicture(const QString& name, std::span<const Sample> samples,
                               const PictureRequest& request, QByteArray& png) {
  const auto count = static_cast<std::int64_t>(samples.size());
  DiagramView view;
  view.From = static_cast<std::size_t>(request.From.value_or(0));
  view.To = static_cast<std::size_t>(request.To.value_or(count));
  view.Zoom = request.Zoom;
  view.ScreenHeight = request.ScreenHeight;
  if (!(view.From < view.To && static_cast<std::int64_t>(view.To) <= count)) {
    PrintError(name,
               QStringLiteral("--from %1 --to %2 is no range of the %3 samples (from < to <= %3)")
                   .arg(view.From)
                   .arg(view.To)
                   .arg(count));
    return kExitUsage;
  }
  const std::int64_t width = DiagramPictureWidth(samples.size(), view);
  if (width > kMaxDiagramPictureWidth) {
    PrintError(name, QStringLiteral("the diagram would be %1 pixels wide, over %2; show fewer "
                                    "samples with --from/--to or a smaller --zoom")
                         .arg(width)
                         .arg(kMaxDiagramPictureWidth));
    return kExitUsage;
  }
  const QImage picture = RenderDiagramPicture(samples, view);
  QBuffer buffer(&png);
  if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
    PrintError(name, QStringLiteral("cannot make the picture (out of memory?)"));
    return kExitFailure;
  }
  return std::nullopt;
}

}  // namespace

bool ExportNeedsGui(const QStringList& arguments) {
  QCommandLineParser parser;
  const ExportOptions options;
  options.AddTo(parser);
  parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
  return parser.parse(QStringList{QString::fromLatin1(kCliProgramName)} + arguments.mid(1)) &&
         !parser.isSet(QStringLiteral("help")) &&
         FormatFromName(parser.value(options.Format)) == Format::Png;
}

int RunExport(const QStringList& arguments) {
  const QString name = arguments.value(0);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Writes a sound capture as a value change dump (IEEE 1364 VCD: a wire ch1..ch8 per "
      "channel, read by GTKWave, sigrok and PulseView), as CSV (time_s,ch1,...,ch8, a row per "
      "sample), as a sigrok session file (eight logic channels ch1..ch8 at the capture's sample "
      "rate, written by libsigrok), or as a PNG picture of its timing diagram as the window "
      "draws it. A capture with a frequency index outside the four known ones has no time base "
      "and is refused by vcd, csv and sr. Nothing is overwritten without --force."));
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The capture file (.kvx)."));
  const ExportOptions options;
  options.AddTo(parser);
  if (const std::optional<int> done = ParseCommandLine(parser, arguments, Operands::One))
    return *done;
  const auto usage = [&](const QString& message) {
    PrintError(name, message);
    return kExitUsage;
  };

  if (!parser.isSet(options.Format))
    return usage(QStringLiteral("--format vcd, csv, sr or png is needed"));
  const std::optional<Format> format = FormatFromName(parser.value(options.Format));
  if (!format)
    return usage(QStringLiteral("--format must be vcd, csv, sr or png, not '%1'")
                     .arg(parser.value(options.Format)));
  if (parser.isSet(options.ChangesOnly) && *format != Format::Csv)
    return usage(QStringLiteral("--changes-only goes with --format csv only"));
  for (const QCommandLineOption* option :
       {&options.From, &options.To, &options.Zoom, &options.Height})
    if (parser.isSet(*option) && *format != Format::Png)
      return usage(QStringLiteral("--%1 goes with --format png only").arg(option->names().first()));
  PictureRequest picture;
  if (const std::optional<int> bad = ReadPictureOptions(name, parser, options, picture))
    return *bad;

  const std::string input = parser.positionalArguments().first().toStdString();
  const std::string output =
      parser.isSet(options.Output)
          ? parser.value(options.Output).toStdString()
          : ReplaceExtension(input, parser.value(options.Format).toStdString());
  const bool toStandardOutput = output == kStandardOutputName;
  if (toStandardOutput && *format == Format::Png)
    return usage(QStringLiteral("-o - goes with vcd and csv only; give the picture a file name"));
  if (toStandardOutput && *format == Format::Sr)
    return usage(QStringLiteral("-o - goes with vcd and csv only; give the session file a name"));

  const CheckedFile file = CheckedFile::Read(input);
  const QString problem = QStringLiteral("%1: %2").arg(QString::fromStdString(input),
                                                       QString::fromStdString(ProblemText(file)));
  if (!file.WasRead() && file.Verdict() != FileVerdict::TooLarge) return usage(problem);
  if (file.Verdict() != FileVerdict::Sound) {
    PrintError(name, problem);
    return kExitFailure;
  }
  const ParsedCapture capture = file.Parsed();
  if (capture.Samples.empty()) {
    PrintError(name, QStringLiteral("%1 holds no samples").arg(QString::fromStdString(input)));
    return kExitFailure;
  }
  if (!toStandardOutput) {
    if (const std::optional<int> refused =
            CheckOutputPath(name, output, parser.isSet(options.Force), input))
      return *refused;
  }

  std::string text;
  QByteArray png;
  decode::SessionFile session;
  if (*format == Format::Png) {
    if (const std::optional<int> failed = MakePicture(name, capture.Samples, picture, png))
      return *failed;
  } else {
    const std::optional<std::uint32_t> period = SamplePeriodNs(capture.FrequencyIndex);
    if (!period) {
      PrintError(name, QStringLiteral("%1 has the unknown frequency index %2, so its samples "
                                      "have no time base; only --format png can show it")
                           .arg(QString::fromStdString(input))
                           .arg(capture.FrequencyIndex));
      return kExitFailure;
    }
    if (*format == Format::Sr) {
      session =
          decode::SigrokSessionFile(capture.Samples, *decode::SampleRateHz(capture.FrequencyIndex));
      if (!session.Error.empty()) {
        PrintError(name, QString::fromStdString(session.Error));
        return kExitFailure;
      }
    } else {
      text = *format == Format::Vcd
                 ? VcdText(*period, capture.Samples)
                 : CsvText(*period, capture.Samples, parser.isSet(options.ChangesOnly));
    }
  }
  if (toStandardOutput) return WriteStandardOutput(name, text);
  const std::span<const std::uint8_t> bytes =
      *format == Format::Png ? std::span(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                         static_cast<std::size_t>(png.size()))
      : *format == Format::Sr
          ? std::span<const std::uint8_t>(session.Bytes)
          : std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return WriteOutputFile(name, output, bytes, parser.isSet(options.Force));
}

}  // namespace kvx::cli
