/*
 * Runs `capture`. The command line is checked and turned into a CaptureRequest, the output path is
 * checked, and then one acquisition runs in its own event loop, with a CaptureHost standing in for
 * the main window. The host's timer drives the acquisition's ticks and passes its state to the
 * progress report. Every way the acquisition can end, including a time-out or SIGINT/SIGTERM, goes
 * through the host's ended callback, which quits the loop. Only a complete capture without an
 * error is written, as the bytes the window's Save builds from the settings committed at GO.
 */
#include "cli/capture_command.h"

#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "cli/capture_host.h"
#include "cli/capture_info.h"
#include "cli/capture_progress.h"
#include "cli/choices.h"
#include "cli/command_line.h"
#include "cli/device_link.h"
#include "cli/output_file.h"
#include "cli/serial_devices.h"
#include "cli/stop_signals.h"
#include "device/acquisition.h"
#include "files/capture_image.h"

namespace kvx::cli {

namespace {

// Longer than any QTimer takes (its interval is an int of milliseconds).
constexpr double kMaxTimeoutSeconds = 2'000'000.0;

// ReadRequest takes the index where a word is found as the TriggerMode byte unchanged, so this
// order must stay that of the codes.
const Choices& TriggerChoices() {  // in the order of TriggerModeCode
  static const Choices modes(
      {QStringLiteral("cmp"), QStringLiteral("edge"), QStringLiteral("manual")});
  return modes;
}

// Index 0 is falling and index 1 is rising, and ReadRequest writes that index as the level of the
// edge channel.
const Choices& EdgeChoices() {  // in the order of the levels they stand for
  static const Choices edges({QString::fromLatin1(kFallingWord.data(), kFallingWord.size()),
                              QString::fromLatin1(kRisingWord.data(), kRisingWord.size())});
  return edges;
}

const Choices& SampleCountChoices() {
  // Built once from kBufferSizes in its own order, so a found index picks the same entry of
  // kBufferSizes back: "1024" maps to the index where 1024 sits.
  static const Choices sizes = [] {
    QStringList names;
    for (const std::uint32_t size : kBufferSizes) names << QString::number(size);
    return Choices(names);
  }();
  return sizes;
}

struct CaptureOptions {
  QCommandLineOption Port{
      QStringLiteral("port"),
      QStringLiteral("The port (default COM1): COMn is the device named by KORVEX_COMn, else "
                     "(COM1) the first Korvex Pico on USB, else /dev/ttyS(n-1); or a device path "
                     "such as /dev/ttyUSB0."),
      Choices::Of(kPortNames).ValueName() + QStringLiteral("|DEVICE")};
  QCommandLineOption Frequency{QStringLiteral("frequency"),
                               QStringLiteral("Sampling frequency (default 2MHz)."),
                               Choices::Of(kFrequencyNames).ValueName()};
  QCommandLineOption Samples{QStringLiteral("samples"),
                             QStringLiteral("Samples to capture (default 1024)."),
                             SampleCountChoices().ValueName()};
  QCommandLineOption Trigger{QStringLiteral("trigger"),
                             QStringLiteral("cmp (Auto CMP: trigger on a pattern of levels, the "
                                            "default), edge (Auto EDGE: on one channel's edge) "
                                            "or manual."),
                             TriggerChoices().ValueName()};
  QCommandLineOption Levels{QStringLiteral("levels"),
                            QStringLiteral("cmp: the level of each channel, eight letters H or L "
                                           "from channel 1 (default LLLLLLLL)."),
                            QStringLiteral("LEVELS")};
  QCommandLineOption EdgeChannel{QStringLiteral("edge-channel"),
                                 QStringLiteral("edge: the channel whose edge triggers, 1 to 8 "
                                                "(default 1)."),
                                 QStringLiteral("K")};
  QCommandLineOption Edge{QStringLiteral("edge"),
                          QStringLiteral("edge: the edge that triggers (default falling)."),
                          EdgeChoices().ValueName()};
  QCommandLineOption Output{{QStringLiteral("o"), QStringLiteral("output")},
                            QStringLiteral("The capture file to write (required)."),
                            QStringLiteral("FILE")};
  QCommandLineOption Force{QStringLiteral("force"), QStringLiteral("Replace an existing FILE.")};
  QCommandLineOption Timeout{QStringLiteral("timeout"),
                             QStringLiteral("Stop and fail when the capture is not complete "
                                            "SECONDS after it started (default: wait for the "
                                            "trigger as long as it takes)."),
                             QStringLiteral("SECONDS")};
  QCommandLineOption Quiet{{QStringLiteral("q"), QStringLiteral("quiet")},
                           QStringLiteral("No progress report, only errors.")};

  std::vector<QCommandLineOption> All() const {
    return {Port, Frequency, Samples, Trigger, Levels, EdgeChannel,
            Edge, Output,    Force,   Timeout, Quiet};
  }
};

// ReadRequest fills this in, and only the fields whose options are set move away from their
// defaults.
struct CaptureRequest {
  CaptureSettings Settings;  // the defaults are the window's
  TriggerPattern Pattern;    // all low, edge channel 1 falling, as the window starts
  PortTarget Port;
  std::string Output;
  bool Force = false;
  // Set only with --timeout; empty means waiting as long as the trigger takes.
  std::optional<int> TimeoutMs;
  bool Quiet = false;
};

// The index of the option's value among `choices`, or the usage error's text.
std::optional<qsizetype> Chosen(const QCommandLineParser& parser, const QCommandLineOption& option,
                                const Choices& choices, QString& wrong) {
  // `wrong` is written only when the value is not among the choices, using the option's last name
  // and the listed choices.
  const std::optional<qsizetype> index = choices.Find(parser.value(option));
  if (!index)
    wrong = BadValueText(QStringLiteral("--") + option.names().last(), choices.Listed(),
                         parser.value(option));
  return index;
}

// The request from the options, or the usage error's text.
std::optional<QString> ReadRequest(const QCommandLineParser& parser, const CaptureOptions& o,
                                   CaptureRequest& request) {
  QString wrong;
  // Without --port the value is COM1, and ResolvePort resolves it with the process environment and
  // the plugged-in Picos like any given value.
  const QString portValue = parser.isSet(o.Port) ? parser.value(o.Port) : QStringLiteral("COM1");
  const std::optional<PortTarget> port =
      ResolvePort(portValue, ProcessEnvironment, KorvexPicosPluggedIn);
  if (!port)
    return BadValueText(QStringLiteral("--port"),
                        Choices::Of(kPortNames).Names().join(QStringLiteral(", ")) +
                            QStringLiteral(" or a device path"),
                        portValue);
  request.Port = *port;
  // The settings carry the port's name (COM1), while the link is opened on Port.Device.
  request.Settings.PortName = port->Name;
  if (parser.isSet(o.Frequency)) {
    const auto index = Chosen(parser, o.Frequency, Choices::Of(kFrequencyNames), wrong);
    if (!index) return wrong;
    request.Settings.FrequencyIndex = static_cast<std::uint8_t>(*index);
  }
  if (parser.isSet(o.Samples)) {
    const auto index = Chosen(parser, o.Samples, SampleCountChoices(), wrong);
    if (!index) return wrong;
    request.Settings.BufferSize = kBufferSizes[*index];
  }
  if (parser.isSet(o.Trigger)) {
    const auto index = Chosen(parser, o.Trigger, TriggerChoices(), wrong);
    if (!index) return wrong;
    request.Settings.TriggerMode = static_cast<std::uint8_t>(*index);
  }

  // The mode checked here is the one left by the --trigger step above, or the default when
  // --trigger is not given, so this step must come after it.
  if (parser.isSet(o.Levels)) {
    if (request.Settings.TriggerMode != AutoCmp)
      return QStringLiteral("--levels goes with --trigger cmp only");
    // The value is upper-cased first, so "hlllllll" is accepted and gives channel 1 level 1 and
    // channels 2 to 8 level 0.
    const QString levels = parser.value(o.Levels).toUpper();
    bool valid = levels.size() == kChannelCount;
    for (int k = 0; valid && k < kChannelCount; ++k) {
      const QChar c = levels.at(k);
      valid = c == QLatin1Char(kHighLetter) || c == QLatin1Char(kLowLetter);
      if (valid)
        request.Pattern.TriggerLevels[static_cast<std::size_t>(k)] =
            c == QLatin1Char(kHighLetter) ? 1 : 0;
    }
    if (!valid)
      return BadValueText(QStringLiteral("--levels"),
                          QStringLiteral("8 letters H or L, channel 1 first"),
                          parser.value(o.Levels));
  }
  // Only the edge channel's own level is written. For example, --edge-channel 5 --edge rising
  // gives EdgeChannel 4 and TriggerLevels[4] = 1. Without --edge the level is 0 (falling), and
  // without --edge-channel the pattern's EdgeChannel is used as it starts.
  if (parser.isSet(o.EdgeChannel) || parser.isSet(o.Edge)) {
    if (request.Settings.TriggerMode != AutoEdge)
      return QStringLiteral("--edge-channel and --edge go with --trigger edge only");
    if (parser.isSet(o.EdgeChannel)) {
      bool ok = false;
      const int channel = parser.value(o.EdgeChannel).toInt(&ok);
      if (!ok || channel < 1 || channel > kChannelCount)
        return BadValueText(QStringLiteral("--edge-channel"), QStringLiteral("1 to 8"),
                            parser.value(o.EdgeChannel));
      request.Pattern.EdgeChannel = channel - 1;
    }
    int level = 0;
    if (parser.isSet(o.Edge)) {
      const auto index = Chosen(parser, o.Edge, EdgeChoices(), wrong);
      if (!index) return wrong;
      level = static_cast<int>(*index);
    }
    request.Pattern.TriggerLevels[static_cast<std::size_t>(request.Pattern.EdgeChannel)] = level;
  }
  if (!parser.isSet(o.Output))
    return QStringLiteral("-o FILE is needed: where to save the capture");
  request.Output = parser.value(o.Output).toStdString();
  // The standard output name is refused, because a capture needs a named file.
  if (request.Output == kStandardOutputName)
    return QStringLiteral("-o - is not for capture; give the capture file a name");
  request.Force = parser.isSet(o.Force);
  if (parser.isSet(o.Timeout)) {
    bool ok = false;
    const double seconds = parser.value(o.Timeout).toDouble(&ok);
    // isfinite refuses NaN and infinity, and the upper bound keeps the milliseconds within an int:
    // 2,000,000 s is 2,000,000,000 ms.
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxTimeoutSeconds)
      return BadValueText(QStringLiteral("--timeout"),
                          QStringLiteral("a number of seconds above 0"), parser.value(o.Timeout));
    // Rounded to whole milliseconds, with a floor of 1: 0.0004 s rounds to 0 and becomes 1 ms, and
    // 2.5 s becomes 2500 ms.
    request.TimeoutMs = std::max(1, static_cast<int>(std::lround(seconds * 1000.0)));
  }
  request.Quiet = parser.isSet(o.Quiet);
  return std::nullopt;
}

// Quiet wins. Otherwise a terminal on standard error gets the Terminal style, and anything else,
// such as a file or a pipe, gets Lines.
CaptureProgress::Style ProgressStyle(bool quiet) {
  if (quiet) return CaptureProgress::Style::Quiet;
  return ::isatty(STDERR_FILENO) ? CaptureProgress::Style::Terminal : CaptureProgress::Style::Lines;
}

// "COM1 (/dev/ttyS0)", or "/dev/ttyUSB0" for a port given by its path.
QString PortText(const PortTarget& port) {
  QString device = QString::fromStdString(port.Name);
  // A port given as a path has the same name and device, so the device is not repeated.
  if (port.Name != port.Device)
    device += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(port.Device.c_str()));
  return device;
}

// "cannot open COM1 (/dev/ttyS0): Permission denied" or "cannot open /dev/ttyUSB0: ...".
QString PortOpeningText(const PortTarget& port, int error) {
  return QStringLiteral("cannot open %1: %2")
      .arg(PortText(port), QString::fromLocal8Bit(std::strerror(error)));
}

// One acquisition in an event loop; returns the exit status. The request was checked.
int Capture(const QString& name, const CaptureRequest& request) {
  CaptureProgress progress(ProgressStyle(request.Quiet), name.toStdString());
  DeviceLink port(request.Port.Device);
  QEventLoop loop;
  Acquisition* running = nullptr;  // the acquisition, once it exists
  CaptureHost host(
      name, request.Settings, request.Pattern, progress,
      [&] {
        running->Tick();
        if (running->Running()) progress.State(running->State());
      },
      [&] { loop.quit(); });
  // The window has only its box for this; here the device and the system's reason are told.
  host.ExplainPortOpening([&] { return PortOpeningText(request.Port, port.OpenError()); });
  // The host appends this to the device's own error lines, as ", on COM1 (/dev/ttyS0)".
  host.NamePort(PortText(request.Port));
  // The acquisition is declared after the port and the host it is given, so it is destroyed before
  // them.
  Acquisition acquisition(port, host);
  running = &acquisition;

  // Timed out or interrupted: STOP as the acquisition itself would, so the device gets its quit
  // byte and the port is closed. An acquisition that has ended already (one whose last tick
  // and the time-out fell due together) keeps its own outcome.
  std::optional<QString> stoppedBy;
  int stoppedStatus = kExitFailure;
  const auto stop = [&](const QString& why, int status) {
    if (stoppedBy || !acquisition.Running()) return;
    stoppedBy = why;
    stoppedStatus = status;
    acquisition.Stop(StopOrigin::Acquisition);
  };
  std::optional<StopSignals> stopSignals;
  // Installing the handlers can throw a system_error; the command then fails before the
  // acquisition is started.
  try {
    stopSignals.emplace([&](int signalNumber) {
      // SIGINT (2) gives kExitSignalBase + 2, the 130 named in the command's help, and SIGTERM
      // (15) gives 143.
      stop(QStringLiteral("stopped by %1; nothing saved")
               .arg(QLatin1String(signalNumber == SIGINT ? "SIGINT" : "SIGTERM")),
           kExitSignalBase + signalNumber);
    });
  } catch (const std::system_error& error) {
    return Fail(name, QString::fromLocal8Bit(error.what()));
  }
  QTimer timeout;
  timeout.setSingleShot(true);
  timeout.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timeout, &QTimer::timeout, [&] {
    // The timer is started only when TimeoutMs is set, so value_or never yields its 0; 2500 ms
    // reads "within 2.5 s".
    stop(QStringLiteral("no complete capture within %1 s (--timeout); stopped, nothing saved")
             .arg(request.TimeoutMs.value_or(0) / 1000.0),
         kExitFailure);
  });

  acquisition.Go();
  // Go can end the acquisition at once. The loop is then not entered, since no acquisition would
  // be left to quit it.
  if (acquisition.Running()) {
    // The time-out is measured from after Go.
    if (request.TimeoutMs) timeout.start(*request.TimeoutMs);
    loop.exec();
  }
  // Whatever made the loop return, an acquisition still running is stopped here.
  if (acquisition.Running()) acquisition.Stop(StopOrigin::Acquisition);
  // Ends the progress line before any error line or saved line follows it.
  progress.EndLine();
  if (stoppedBy) return Fail(name, *stoppedBy, stoppedStatus);
  // The host has already printed its error line, and an incomplete capture is never saved.
  if (host.Error() || !host.Complete()) return kExitFailure;

  // What the window's Save writes for the capture on screen.
  const CaptureSettings& active = host.ActiveSettings();
  // Size, frequency and mode come from the settings the host committed at GO; the pattern comes
  // from the request, which the host was given unchanged.
  const std::vector<std::uint8_t> image =
      BuildCaptureImage(active.BufferSize, active.FrequencyIndex, active.TriggerMode,
                        request.Pattern.TriggerLevels, request.Pattern.EdgeChannel, host.Samples());
  const int written = WriteOutputFile(name, request.Output, image, request.Force);
  // The saved line is reported only when the write succeeded.
  if (written == kExitOk) progress.Saved(request.Output, host.Samples().size());
  return written;
}

}  // namespace

int RunCapture(const QStringList& arguments) {
  const CaptureOptions options;
  const CommandSyntax syntax{
      QStringLiteral("capture"),
      QStringLiteral("[options] -o FILE"),
      QStringLiteral(
          "Takes one capture from the analyser, as GO in the window does, and saves it as a "
          "capture file, the same bytes the window's Save would write. Progress goes to "
          "standard error; on any error the error's text does, the device is told to quit, and "
          "no file is written. SIGINT and SIGTERM stop the capture the same way; the exit "
          "status is then 130 or 143."),
      Operands::None,
      {},
      options.All()};
  const QString& name = syntax.Name;
  QCommandLineParser parser;
  // A set result ends the command there, with that status.
  if (const std::optional<int> done = ParseCommandLine(parser, syntax, arguments)) return *done;
  CaptureRequest request;
  if (const std::optional<QString> wrong = ReadRequest(parser, options, request))
    return UsageError(name, *wrong);
  // The output path is checked before the capture, so a refused FILE costs no capture.
  if (const std::optional<int> refused = CheckOutputPath(name, request.Output, request.Force))
    return *refused;
  return Capture(name, request);
}

}  // namespace kvx::cli
