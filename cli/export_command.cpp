/*
 * Implements `export`. It reads the options and rejects the combinations that do not fit the
 * chosen format, reads and checks the capture file, then gives the samples, the frequency index
 * and an ExportRequest to ExportCapture, and writes the bytes to a file or to standard output. For
 * png, ReadPictureOptions turns the range, zoom, width and height into a PictureRequest.
 * CheckPicture then makes it a DiagramView, checked against the capture's sample count and the
 * widest picture allowed, and suggests a smaller zoom when the picture is too wide. ExportNeedsGui
 * parses the same options on its own, so it can answer before RunExport runs.
 */
#include "cli/export_command.h"

#include <optional>
#include <string>

#include "app/app_info.h"
#include "cli/capture_check.h"
#include "cli/choices.h"
#include "cli/command_line.h"
#include "cli/output_file.h"
#include "export/capture_export.h"
#include "export/diagram_view.h"
#include "files/file_io.h"
#include "settings/capture_settings.h"

namespace kvx::cli {

namespace {

// In the order of ExportFormat.
const Choices& FormatChoices() {
  // Built once, on first use. RunExport and ExportNeedsGui cast a found index straight to
  // ExportFormat, so this list has to keep the order of kExportFormats.
  static const Choices formats = [] {
    QStringList names;
    for (const ExportFormatName& format : kExportFormats) names << Choices::Text(format.Name);
    return Choices(names);
  }();
  return formats;
}

// The zooms are kept as text. The chosen one is turned into its number with toInt in
// ReadPictureOptions.
const Choices& ZoomChoices() {
  static const Choices zooms(
      {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8")});
  return zooms;
}

// RunExport and ExportNeedsGui each build one of these and register the same list from All(), so
// both parsers know the same options.
struct ExportOptions {
  QCommandLineOption Format{{QStringLiteral("f"), QStringLiteral("format")},
                            QStringLiteral("What to write: a value change dump, comma-separated "
                                           "values, a picture of the diagram, or a sigrok "
                                           "session."),
                            FormatChoices().ValueName()};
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
                          QStringLiteral("png: pixels per sample (default 1)."),
                          ZoomChoices().ValueName()};
  QCommandLineOption Width{QStringLiteral("width"),
                           QStringLiteral("png: draw the samples into N pixels (1 to 32767) "
                                          "instead of a number per sample; a column where a "
                                          "channel has both levels shows a full bar."),
                           QStringLiteral("N")};
  QCommandLineOption Height{QStringLiteral("height"),
                            QStringLiteral("png: the screen height the window's layout is "
                                           "computed from, 600 to 2160 (default 768); the "
                                           "picture is 105 pixels less."),
                            QStringLiteral("H")};

  std::vector<QCommandLineOption> All() const {
    return {Format, Output, Force, ChangesOnly, From, To, Zoom, Width, Height};
  }
};

// A whole number in [minimum, maximum] from an option's text.
std::optional<std::int64_t> Number(const QString& text, std::int64_t minimum,
                                   std::int64_t maximum) {
  // Text that is not a whole number fails the same way as one out of range. For example, "40000"
  // with the range 1 to 32767 gives no value, and so does "-1" with a minimum of 0.
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  if (!ok || value < minimum || value > maximum) return std::nullopt;
  return value;
}

// An empty From or To stands for its default: 0 and the sample count, filled in by CheckPicture
// once the count is known.
struct PictureRequest {
  std::optional<std::int64_t> From, To;
  std::int32_t Zoom = 1;
  std::int32_t Width = 0;  // 0: Zoom pixels a sample
  std::int32_t ScreenHeight = 768;
};

// Reads the picture options; returns the usage error's text on a bad value.
std::optional<QString> ReadPictureOptions(const QCommandLineParser& parser,
                                          const ExportOptions& options, PictureRequest& request) {
  const auto value = [&](const QCommandLineOption& option) { return parser.value(option); };
  // The assignment inside the test stores the parsed value and checks it in one step. Only the
  // upper limit kMaxCaptureSamples can be checked here; the range is set against the actual
  // capture in CheckPicture.
  if (parser.isSet(options.From) &&
      !(request.From = Number(value(options.From), 0, kMaxCaptureSamples)))
    return BadValueText(QStringLiteral("--from"), QStringLiteral("a sample number"),
                        value(options.From));
  if (parser.isSet(options.To) && !(request.To = Number(value(options.To), 0, kMaxCaptureSamples)))
    return BadValueText(QStringLiteral("--to"), QStringLiteral("a sample number"),
                        value(options.To));
  // The two options are refused together because a set Width replaces Zoom in the view.
  if (parser.isSet(options.Zoom) && parser.isSet(options.Width))
    return QStringLiteral("--zoom and --width do not go together");
  if (parser.isSet(options.Zoom)) {
    // The zoom is looked up as a choice and read back as a number. For example, "4" is found at
    // index 2, whose name converts to 4.
    const std::optional<qsizetype> zoom = ZoomChoices().Find(value(options.Zoom));
    if (!zoom)
      return BadValueText(QStringLiteral("--zoom"), ZoomChoices().Listed(), value(options.Zoom));
    request.Zoom = ZoomChoices().Name(*zoom).toInt();
  }
  if (parser.isSet(options.Width)) {
    const std::optional<std::int64_t> width =
        Number(value(options.Width), 1, kMaxDiagramPictureWidth);
    if (!width)
      return BadValueText(QStringLiteral("--width"),
                          QStringLiteral("1 to %1").arg(kMaxDiagramPictureWidth),
                          value(options.Width));
    request.Width = static_cast<std::int32_t>(*width);
  }
  // The height is the screen height the layout is computed from. The picture itself is 105 pixels
  // less, so 768 gives a 663-pixel picture.
  if (parser.isSet(options.Height)) {
    const std::optional<std::int64_t> height =
        Number(value(options.Height), kMinPictureScreenHeight, kMaxPictureScreenHeight);
    if (!height)
      return BadValueText(
          QStringLiteral("--height"),
          QStringLiteral("%1 to %2").arg(kMinPictureScreenHeight).arg(kMaxPictureScreenHeight),
          value(options.Height));
    request.ScreenHeight = static_cast<std::int32_t>(*height);
  }
  // No value means every picture option that was set was read into request.
  return std::nullopt;
}

// What to say when a picture would be too wide: the largest zoom that fits, if one does, and
// --width, which always does.
QString TooWideText(std::int64_t width, std::size_t sampleCount, DiagramView view) {
  // For example, this starts as "the diagram would be 79992 pixels wide, over 32767; ".
  QString text = QStringLiteral("the diagram would be %1 pixels wide, over %2; ")
                     .arg(width)
                     .arg(kMaxDiagramPictureWidth);
  // Halves the zoom starting below the one asked for, and names the first zoom that fits. Example:
  // with 10000 samples at zoom 8, the width is 9999 × 8 = 79992; zoom 4 gives 39996, and zoom 2
  // gives 19998, which fits. At zoom 1 the loop does not run, and only --width is offered. view is
  // a copy, so the caller's view keeps its zoom.
  for (std::int32_t zoom = view.Zoom / 2; zoom >= 1; zoom /= 2) {
    view.Zoom = zoom;
    if (DiagramPictureWidth(sampleCount, view) <= kMaxDiagramPictureWidth) {
      text += QStringLiteral("--zoom %1 fits, or ").arg(zoom);
      break;
    }
  }
  return text + QStringLiteral("--width N draws these samples N pixels wide");
}

// The part of the capture to draw, and how; prints the line and returns the exit status when
// it does not fit.
std::optional<int> CheckPicture(const QString& name, std::size_t sampleCount,
                                const PictureRequest& request, DiagramView& view) {
  // Unset bounds default to the whole capture. --to 0 passes Number but fails the range test
  // below, and so does --from 100 on a capture of 100 samples.
  const auto count = static_cast<std::int64_t>(sampleCount);
  view.From = static_cast<std::size_t>(request.From.value_or(0));
  view.To = static_cast<std::size_t>(request.To.value_or(count));
  view.Zoom = request.Zoom;
  view.Width = request.Width;
  view.ScreenHeight = request.ScreenHeight;
  if (!(view.From < view.To && static_cast<std::int64_t>(view.To) <= count))
    return UsageError(
        name, QStringLiteral("--from %1 --to %2 is no range of the %3 samples (from < to <= %3)")
                  .arg(view.From)
                  .arg(view.To)
                  .arg(count));
  // The width is computed only after the range test, because DiagramPictureWidth requires From <
  // To <= sampleCount. With --width set, the width is that value, which ReadPictureOptions already
  // held to the maximum.
  const std::int64_t width = DiagramPictureWidth(sampleCount, view);
  if (width > kMaxDiagramPictureWidth)
    return UsageError(name, TooWideText(width, sampleCount, view));
  return std::nullopt;
}

// Declares the single operand FILE, which RunExport reads as the first positional argument.
CommandSyntax ExportSyntax(const ExportOptions& options) {
  return {QStringLiteral("export"),
          QStringLiteral("--format <%1> [options] FILE").arg(FormatChoices().ValueName()),
          QStringLiteral(
              "Writes a sound capture as a value change dump (vcd: IEEE 1364, a wire ch1..ch8 "
              "per channel, read by GTKWave, sigrok and PulseView), as comma-separated values "
              "(csv: time_s,ch1,...,ch8, a row per sample), as a picture of its timing diagram "
              "as the window draws it (png), or as a sigrok session for PulseView and sigrok-cli "
              "(sr: eight logic channels ch1..ch8 at the capture's sample rate, written by "
              "libsigrok). A capture with a frequency index outside the four known ones has no "
              "time base and is refused by vcd, csv and sr. Nothing is "
              "overwritten without --force, and OUT is written whole or not at all."),
          Operands::One,
          {{QStringLiteral("FILE"), QStringLiteral("The capture file (.kvx).")}},
          options.All()};
}

}  // namespace

// Uses a bare parser of its own with the export options and -h/--help, and none of
// ParseCommandLine's checks. A failed parse, --help, or any format other than png (an unset format
// included) gives false.
bool ExportNeedsGui(const QStringList& arguments) {
  const ExportOptions options;
  const std::vector<QCommandLineOption> all = options.All();
  QCommandLineParser parser;
  parser.addOptions(QList<QCommandLineOption>(all.begin(), all.end()));
  parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
  // The first argument is replaced by the program's name, because QCommandLineParser::parse takes
  // the first entry as the program and does not parse it.
  return parser.parse(QStringList{QString::fromLatin1(kCliProgramName)} + arguments.mid(1)) &&
         !parser.isSet(QStringLiteral("help")) &&
         FormatChoices().Find(parser.value(options.Format)) ==
             static_cast<qsizetype>(ExportFormat::Png);
}

int RunExport(const QStringList& arguments) {
  const ExportOptions options;
  const CommandSyntax syntax = ExportSyntax(options);
  const QString& name = syntax.Name;
  QCommandLineParser parser;
  if (const std::optional<int> done = ParseCommandLine(parser, syntax, arguments)) return *done;

  // There is no default format, so a missing --format is a usage error that lists the choices.
  if (!parser.isSet(options.Format))
    return UsageError(name, QStringLiteral("--format %1 is needed").arg(FormatChoices().Listed()));
  const std::optional<qsizetype> formatIndex = FormatChoices().Find(parser.value(options.Format));
  if (!formatIndex)
    return UsageError(name, BadValueText(QStringLiteral("--format"), FormatChoices().Listed(),
                                         parser.value(options.Format)));
  ExportRequest request;
  request.Format = static_cast<ExportFormat>(*formatIndex);
  const ExportFormat format = request.Format;
  const QString formatName = FormatChoices().Name(*formatIndex);
  // --changes-only is refused with any format but csv before it is stored in the request.
  if (parser.isSet(options.ChangesOnly) && format != ExportFormat::Csv)
    return UsageError(name, QStringLiteral("--changes-only goes with --format csv only"));
  request.ChangesOnly = parser.isSet(options.ChangesOnly);
  // Each picture-only option is refused with any other format and named by its first, and only,
  // name.
  for (const QCommandLineOption* option :
       {&options.From, &options.To, &options.Zoom, &options.Width, &options.Height})
    if (parser.isSet(*option) && format != ExportFormat::Png)
      return UsageError(
          name, QStringLiteral("--%1 goes with --format png only").arg(option->names().first()));
  // Also runs for the other formats. There the picture options are unset, so the request keeps its
  // defaults and nothing is refused.
  PictureRequest picture;
  if (const std::optional<QString> bad = ReadPictureOptions(parser, options, picture))
    return UsageError(name, *bad);

  const std::string input = parser.positionalArguments().first().toStdString();
  // Without -o, the output is the input with the format's name as its extension, as the help text
  // says.
  const std::string output = parser.isSet(options.Output)
                                 ? parser.value(options.Output).toStdString()
                                 : ReplaceExtension(input, formatName.toStdString());
  const bool toStandardOutput = output == kStandardOutputName;
  // Standard output is refused for png and sr here, before the capture file is read.
  if (toStandardOutput && format == ExportFormat::Png)
    return UsageError(
        name, QStringLiteral("-o - goes with vcd and csv only; give the picture a file name"));
  if (toStandardOutput && format == ExportFormat::Sr)
    return UsageError(
        name, QStringLiteral("-o - goes with vcd and csv only; give the session file a name"));

  const CheckedFile file = CheckedFile::Read(input);
  // Any verdict other than Sound ends the run with FileProblemText's description of the file.
  if (file.Verdict() != FileVerdict::Sound)
    return Fail(name, QString::fromStdString(FileProblemText(file)));
  const ParsedCapture capture = file.Parsed();
  if (capture.Samples.empty())
    return Fail(name, QStringLiteral("%1 holds no samples").arg(QString::fromStdString(input)));
  // png needs no time base but must fit its range and width. The other formats need SamplePeriodNs
  // to know the capture's frequency index.
  if (format == ExportFormat::Png) {
    if (const std::optional<int> refused =
            CheckPicture(name, capture.Samples.size(), picture, request.Picture))
      return *refused;
  } else if (!SamplePeriodNs(capture.FrequencyIndex)) {
    return Fail(name, QStringLiteral("%1 has the unknown frequency index %2, so its samples "
                                     "have no time base; only --format png can show it")
                          .arg(QString::fromStdString(input))
                          .arg(capture.FrequencyIndex));
  }
  // The output path is checked only for a file, and only after every check on the input. It gets
  // the input path along with the output path.
  if (!toStandardOutput) {
    if (const std::optional<int> refused =
            CheckOutputPath(name, output, parser.isSet(options.Force), input))
      return *refused;
  }

  // The whole export is made in memory. On an error text nothing is written.
  const ExportResult exported = ExportCapture(capture.Samples, capture.FrequencyIndex, request);
  if (!exported.Error.empty()) return Fail(name, QString::fromStdString(exported.Error));
  // The bytes are passed to standard output as characters, unchanged.
  if (toStandardOutput)
    return WriteStandardOutput(
        name, std::string_view(reinterpret_cast<const char*>(exported.Bytes.data()),
                               exported.Bytes.size()));
  // With --force, WriteOutputFile may replace an existing OUT.
  return WriteOutputFile(name, output, exported.Bytes, parser.isSet(options.Force));
}

}  // namespace kvx::cli
