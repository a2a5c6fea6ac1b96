/*
 * Runs the decode command. It checks the options, reads and verifies the capture, and parses every
 * -P stack and -A filter into one DecodeRequest, which is checked before any output is opened. The
 * annotations from decode::RunDecodeStreaming pass through a StartOrder window by the index of
 * their stack. The window's callback writes the format's header before the first line, then each
 * line, to a StreamedOutput. A failed write stops the run through a stop token. Decoder failures
 * are reported only after the output is finished, and they turn the exit status to 1.
 */
#include <map>
#include <stop_token>
#include <string>

#include "cli/capture_check.h"
#include "cli/choices.h"
#include "cli/command_line.h"
#include "cli/decode_command.h"
#include "cli/output_file.h"
#include "cli/streamed_output.h"
#include "decode/annotation_format.h"
#include "decode/decode_run.h"
#include "decode/stack_text.h"
#include "decode/start_order.h"
#include "settings/capture_settings.h"

namespace kvx::cli {

namespace {

// A function-local static, so the same Choices give both the --format value name in the help and
// the list in the error for a bad value.
const Choices& FormatChoices() {
  static const Choices formats(
      {QStringLiteral("text"), QStringLiteral("jsonl"), QStringLiteral("csv")});
  return formats;
}

// All gives the options in the order the help lists them.
struct DecodeOptions {
  QCommandLineOption Decoders{{QStringLiteral("P"), QStringLiteral("protocol-decoders")},
                              QStringLiteral("A decoder stack: its decoders from the bottom "
                                             "up, separated by commas, each with its channels "
                                             "and options: uart:rx=ch1:baudrate=9600, "
                                             "i2c:scl=ch1:sda=ch2,eeprom24xx. Each -P is a "
                                             "stack of its own."),
                              QStringLiteral("DECODERS")};
  QCommandLineOption Classes{{QStringLiteral("A"), QStringLiteral("protocol-decoder-annotations")},
                             QStringLiteral("The annotation classes (or rows) to keep, per "
                                            "decoder id, in every stack it runs in: "
                                            "uart=rx-data:rx-start,i2c. Default: every class "
                                            "of every decoder."),
                             QStringLiteral("CLASSES")};
  QCommandLineOption Format{{QStringLiteral("f"), QStringLiteral("format")},
                            QStringLiteral("One line per annotation as text (the default), JSON "
                                           "lines or CSV."),
                            FormatChoices().ValueName()};
  QCommandLineOption Output{{QStringLiteral("o"), QStringLiteral("output")},
                            QStringLiteral("Write to OUT instead of standard output."),
                            QStringLiteral("OUT")};
  QCommandLineOption Force{QStringLiteral("force"), QStringLiteral("Replace an existing OUT.")};
  std::vector<QCommandLineOption> All() const { return {Decoders, Classes, Format, Output, Force}; }
};

// A decode error of the Usage kind counts as a wrong command line (exit 2), and any other kind as
// failed work (exit 1).
int ExitFor(const decode::DecodeError& error) {
  return error.Kind == decode::ErrorKind::Usage ? kExitUsage : kExitFailure;
}

// How many annotations the output holds back to put them in order of their start: far more than
// any decoder reports out of order, and little memory (a few MiB) however many there are.
constexpr std::size_t kOrderWindow = 16384;

}  // namespace

int RunDecode(const QStringList& arguments) {
  const DecodeOptions options;
  const CommandSyntax syntax{
      QStringLiteral("decode"),
      QStringLiteral("-P <DECODERS> [options] FILE"),
      QStringLiteral(
          "Decodes a capture with the sigrok project's protocol decoders (see korvex-cli "
          "decoders), at the capture's sample rate, its channels named ch1..ch8. One "
          "annotation a line: its start and end in exact seconds, decoder, class and longest "
          "text; jsonl and csv give the sample numbers and all of the decoder's texts too.\n\n"
          "Each -P is a decoder stack of its own, as with sigrok-cli: the stacks decode the "
          "same samples side by side and may share channels (a decoder takes each channel "
          "once); their annotations come merged in order of their start, written as they are "
          "decoded. A decoder that runs "
          "in more than one place is named ID-N in the output, numbered in the order of -P and "
          "from the bottom up (-P uart:rx=ch1 -P uart:rx=ch2 gives uart-1 and uart-2); -A "
          "names it by its id and keeps its classes in all of those places. Decoder ids, "
          "channel and option ids and classes are taken in any case.\n\n"
          "A capture with an unknown frequency index has no time base and is refused. A "
          "decoder that fails while decoding stops there, the others go on: everything decoded "
          "is written, a line on standard error names each failed decoder, the sample where it "
          "failed and why, and the exit status is 1. Nothing is overwritten without --force. "
          "SIGINT and SIGTERM end it at once, leaving no part of OUT behind; the exit status "
          "is then 130 or 143."),
      Operands::One,
      {{QStringLiteral("FILE"), QStringLiteral("The capture file (.kvx).")}},
      options.All()};
  const QString& name = syntax.Name;
  QCommandLineParser parser;
  if (const std::optional<int> done = ParseCommandLine(parser, syntax, arguments)) return *done;
  // The exit code stays explicit because a decode library message may be either kind; only
  // kExitUsage adds the pointer to the help.
  const auto fail = [&](const std::string& message, int code) {
    return Fail(name, QString::fromStdString(message), code);
  };

  if (!parser.isSet(options.Decoders))
    return fail("-P DECODER is needed (korvex-cli decoders lists them)", kExitUsage);
  const std::optional<decode::AnnotationFormat> format =
      decode::AnnotationFormatNamed(parser.value(options.Format).toStdString());
  // An unknown format name is an error only when --format was actually given.
  if (parser.isSet(options.Format) && !format)
    return UsageError(name, BadValueText(QStringLiteral("--format"), FormatChoices().Listed(),
                                         parser.value(options.Format)));
  // Without -o there is no file for --force to replace, so the pair is refused as a usage error.
  if (parser.isSet(options.Force) && !parser.isSet(options.Output))
    return fail("--force goes with -o only", kExitUsage);

  const std::string input = parser.positionalArguments().first().toStdString();
  const CheckedFile file = CheckedFile::Read(input);
  // Any verdict other than Sound ends the run with exit 1 and the line that FileProblemText
  // builds.
  if (file.Verdict() != FileVerdict::Sound)
    return Fail(name, QString::fromStdString(FileProblemText(file)));
  const ParsedCapture capture = file.Parsed();
  if (capture.Samples.empty()) return fail(input + " holds no samples", kExitFailure);
  // Every output line turns sample numbers into seconds with this period, so a capture without one
  // cannot be decoded.
  const std::optional<std::uint32_t> period = SamplePeriodNs(capture.FrequencyIndex);
  if (!period)
    return fail(input + " has the unknown frequency index " +
                    std::to_string(capture.FrequencyIndex) + ", so its samples have no time base",
                kExitFailure);

  // Every mistake in the request is reported before any work is done.
  decode::DecodeRequest request;
  std::vector<decode::StackInfo> decoders;
  // Each -P value is parsed in turn into the shared request and decoder list, and the first error
  // ends the run.
  for (const QString& stack : parser.values(options.Decoders))
    if (const auto error = decode::ParseStack(stack.toStdString(), request, decoders))
      return fail(error->Message, ExitFor(*error));
  if (parser.isSet(options.Classes))
    if (const auto error = decode::ParseClassFilter(
            parser.values(options.Classes).join(QLatin1Char(',')).toStdString(), request, decoders))
      return fail(error->Message, ExitFor(*error));
  // The request is checked as a whole only after every stack and filter is in.
  if (const auto error = decode::CheckRequest(request, decoders))
    return fail(error->Message, ExitFor(*error));
  const std::string output = parser.value(options.Output).toStdString();
  // An -o naming kStandardOutputName is treated as no -o: no path check is made, and
  // StreamedOutput gets an empty path.
  const bool toFile = parser.isSet(options.Output) && output != kStandardOutputName;
  if (toFile)
    if (const std::optional<int> refused =
            CheckOutputPath(name, output, parser.isSet(options.Force), input))
      return *refused;

  // The annotations go out as they come, in order of their start as far as kOrderWindow
  // reorders them: the output's size has no bound (a decoder may report without end), memory
  // has one.
  StreamedOutput out(name, toFile ? output : std::string(), parser.isSet(options.Force));
  // Opened only after every check above, so no mistake in the request reaches the output.
  if (!out.Open()) return kExitFailure;
  const decode::AnnotationFormat chosen = format.value_or(decode::AnnotationFormat::Text);
  // Maps each instance name to the index of its -P stack, for example uart-1 to 0 and uart-2 to 1
  // for "-P uart:rx=ch1 -P uart:rx=ch2", so that each annotation is added to the window with its
  // stack's index.
  std::map<std::string, std::size_t> stackOf;
  const std::vector<std::vector<std::string>> names = decode::InstanceNames(request);
  for (std::size_t s = 0; s < names.size(); ++s)
    for (const std::string& instance : names[s]) stackOf[instance] = s;
  std::stop_source writeFailed;
  bool started = false;
  // started makes sure the header goes out once, before the first line, whether the lines come
  // during the run or only at Flush.
  decode::StartOrder ordered(kOrderWindow, [&](const decode::Annotation& a) {
    if (!started) out.Write(decode::AnnotationsHeader(chosen));
    started = true;
    // A failed write requests a stop on the token handed to RunDecodeStreaming, so the run is
    // asked to end rather than go on producing lines.
    if (!out.Write(decode::AnnotationLine(a, *period, chosen))) writeFailed.request_stop();
  });
  const decode::RunOutcome outcome = decode::RunDecodeStreaming(
      request, capture.Samples, capture.FrequencyIndex,
      [&](const decode::Annotation& a) { ordered.Add(stackOf[a.Decoder], a); },
      {writeFailed.get_token(), {}, 0});
  // An error prevented the run altogether: nothing was decoded, and nothing is written.
  if (outcome.Error) return fail(outcome.Error->Message, ExitFor(*outcome.Error));
  // Flush emits what the window still holds; it has to come before the header check and Finish, or
  // the last annotations would never be written.
  ordered.Flush();
  // Even with no annotation at all, the output still gets the format's header.
  if (!started) out.Write(decode::AnnotationsHeader(chosen));
  // If Finish fails, its exit code is returned here, and any decoder failures then go unreported.
  if (const int written = out.Finish(); written != kExitOk) return written;
  for (const decode::DecoderFailure& failure : outcome.Failures)
    Fail(name, QString::fromStdString(decode::FailureText(failure)));
  return outcome.Failures.empty() ? kExitOk : kExitFailure;
}

}  // namespace kvx::cli
