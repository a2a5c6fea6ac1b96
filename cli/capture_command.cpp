#include "cli/capture_command.h"

#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <optional>
#include <string>
#include <system_error>

#include "cli/capture_host.h"
#include "cli/capture_info.h"
#include "cli/capture_progress.h"
#include "cli/commands.h"
#include "cli/output_file.h"
#include "cli/stop_signals.h"
#include "device/acquisition.h"
#include "files/capture_image.h"
#include "platform/serial_port.h"

namespace kvx::cli {

namespace {

// Longer than any QTimer takes (its interval is an int of milliseconds).
constexpr double kMaxTimeoutSeconds = 2'000'000.0;

struct CaptureOptions {
  QCommandLineOption Port{QStringLiteral("port"),
                          QStringLiteral("The port, COM1 to COM4 (default COM1); COMn is the "
                                         "device named by KORVEX_COMn, else /dev/ttyS(n-1)."),
                          QStringLiteral("PORT")};
  QCommandLineOption Frequency{QStringLiteral("frequency"),
                               QStringLiteral("Sampling frequency: 2MHz, 200kHz, 20kHz or 2kHz "
                                              "(default 2MHz)."),
                               QStringLiteral("F")};
  QCommandLineOption Samples{QStringLiteral("samples"),
                             QStringLiteral("Samples to capture: 1024, 2048, 4096, 8192, 16384 "
                                            "or 32768 (default 1024)."),
                             QStringLiteral("N")};
  QCommandLineOption Trigger{QStringLiteral("trigger"),
                             QStringLiteral("cmp (Auto CMP: trigger on a pattern of levels, the "
                                            "default), edge (Auto EDGE: on one channel's edge) "
                                            "or manual."),
                             QStringLiteral("MODE")};
  QCommandLineOption Levels{QStringLiteral("levels"),
                            QStringLiteral("cmp: the level of each channel, eight letters H or L "
                                           "from channel 1 (default LLLLLLLL)."),
                            QStringLiteral("LEVELS")};
  QCommandLineOption EdgeChannel{QStringLiteral("edge-channel"),
                                 QStringLiteral("edge: the channel whose edge triggers, 1 to 8 "
                                                "(default 1)."),
                                 QStringLiteral("K")};
  QCommandLineOption Edge{QStringLiteral("edge"),
                          QStringLiteral("edge: rising or falling (default falling)."),
                          QStringLiteral("EDGE")};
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
};

struct CaptureRequest {
  CaptureSettings Settings;  // the defaults are the window's
  TriggerPattern Pattern;    // all low, edge channel 1 falling, as the window starts
  std::string Output;
  bool Force = false;
  std::optional<int> TimeoutMs;
  bool Quiet = false;
};

template <typename T>
std::optional<int> IndexIn(const T& names, int count, const QString& value) {
  for (int i = 0; i < count; ++i)
    if (value.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return i;
  return std::nullopt;
}

QString Listed(const char* const* names, int count) {
  QStringList list;
  for (int i = 0; i < count; ++i) list << QString::fromLatin1(names[i]);
  return list.join(QStringLiteral(", "));
}

// The request from the options, or the usage error's text.
std::optional<QString> ReadRequest(const QCommandLineParser& parser, const CaptureOptions& o,
                                   CaptureRequest& request) {
  if (parser.isSet(o.Port)) {
    const std::optional<int> port = IndexIn(kPortNames, kPortCount, parser.value(o.Port));
    if (!port)
      return QStringLiteral("--port must be one of %1, not '%2'")
          .arg(Listed(kPortNames, kPortCount), parser.value(o.Port));
    request.Settings.PortName = kPortNames[*port];
  }
  if (parser.isSet(o.Frequency)) {
    const std::optional<int> index =
        IndexIn(kFrequencyNames, kFrequencyCount, parser.value(o.Frequency));
    if (!index)
      return QStringLiteral("--frequency must be one of %1, not '%2'")
          .arg(Listed(kFrequencyNames, kFrequencyCount), parser.value(o.Frequency));
    request.Settings.FrequencyIndex = static_cast<std::uint8_t>(*index);
  }
  if (parser.isSet(o.Samples)) {
    bool ok = false;
    const uint size = parser.value(o.Samples).toUInt(&ok);
    bool known = false;
    for (const std::uint32_t s : kBufferSizes) known = known || (ok && s == size);
    if (!known)
      return QStringLiteral(
                 "--samples must be one of 1024, 2048, 4096, 8192, 16384, 32768, not '%1'")
          .arg(parser.value(o.Samples));
    request.Settings.BufferSize = size;
  }
  const QString mode = parser.value(o.Trigger);
  if (mode.isEmpty() || mode == QLatin1String("cmp"))
    request.Settings.TriggerMode = AutoCmp;
  else if (mode == QLatin1String("edge"))
    request.Settings.TriggerMode = AutoEdge;
  else if (mode == QLatin1String("manual"))
    request.Settings.TriggerMode = Manual;
  else
    return QStringLiteral("--trigger must be cmp, edge or manual, not '%1'").arg(mode);

  if (parser.isSet(o.Levels)) {
    if (request.Settings.TriggerMode != AutoCmp)
      return QStringLiteral("--levels goes with --trigger cmp only");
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
      return QStringLiteral("--levels needs 8 letters H or L, channel 1 first, not '%1'")
          .arg(parser.value(o.Levels));
  }
  if (parser.isSet(o.EdgeChannel) || parser.isSet(o.Edge)) {
    if (request.Settings.TriggerMode != AutoEdge)
      return QStringLiteral("--edge-channel and --edge go with --trigger edge only");
    if (parser.isSet(o.EdgeChannel)) {
      bool ok = false;
      const int channel = parser.value(o.EdgeChannel).toInt(&ok);
      if (!ok || channel < 1 || channel > kChannelCount)
        return QStringLiteral("--edge-channel must be 1 to 8, not '%1'")
            .arg(parser.value(o.EdgeChannel));
      request.Pattern.EdgeChannel = channel - 1;
    }
    const QString edge = parser.value(o.Edge);
    int level = 0;
    if (edge == QLatin1String(kRisingWord.data(), static_cast<qsizetype>(kRisingWord.size())))
      level = 1;
    else if (!edge.isEmpty() && edge != QLatin1String(kFallingWord.data(),
                                                      static_cast<qsizetype>(kFallingWord.size())))
      return QStringLiteral("--edge must be rising or falling, not '%1'").arg(edge);
    request.Pattern.TriggerLevels[static_cast<std::size_t>(request.Pattern.EdgeChannel)] = level;
  }
  if (!parser.isSet(o.Output))
    return QStringLiteral("-o FILE is needed: where to save the capture");
  request.Output = parser.value(o.Output).toStdString();
  if (request.Output == kStandardOutputName)
    return QStringLiteral("-o - is not for capture; give the capture file a name");
  request.Force = parser.isSet(o.Force);
  if (parser.isSet(o.Timeout)) {
    bool ok = false;
    const double seconds = parser.value(o.Timeout).toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxTimeoutSeconds)
      return QStringLiteral("--timeout must be a number of seconds above 0, not '%1'")
          .arg(parser.value(o.Timeout));
    request.TimeoutMs = std::max(1, static_cast<int>(std::lround(seconds * 1000.0)));
  }
  request.Quiet = parser.isSet(o.Quiet);
  return std::nullopt;
}

CaptureProgress::Style ProgressStyle(bool quiet) {
  if (quiet) return CaptureProgress::Style::Quiet;
  return ::isatty(STDERR_FILENO) ? CaptureProgress::Style::Terminal : CaptureProgress::Style::Lines;
}

// One acquisition in an event loop; returns the exit status. The request was checked.
int Capture(const QString& name, const CaptureRequest& request) {
  CaptureProgress progress(ProgressStyle(request.Quiet), name.toStdString());
  SerialPort port;
  QEventLoop loop;
  Acquisition* running = nullptr;  // the acquisition, once it exists
  CaptureHost host(
      name, request.Settings, request.Pattern, progress,
      [&] {
        running->Tick();
        if (running->Running()) progress.State(running->State());
      },
      [&] { loop.quit(); });
  Acquisition acquisition(port, host);
  running = &acquisition;

  // Timed out or interrupted: STOP as the acquisition itself would, so the device gets its quit
  // byte and the port is closed. An acquisition that has ended already (one whose last tick
  // and the time-out fell due together) keeps its own outcome.
  std::optional<QString> stoppedBy;
  const auto stop = [&](const QString& why) {
    if (stoppedBy || !acquisition.Running()) return;
    stoppedBy = why;
    acquisition.Stop(StopOrigin::Acquisition);
  };
  std::optional<StopSignals> stopSignals;
  try {
    stopSignals.emplace([&](int signalNumber) {
      stop(QStringLiteral("stopped by %1; nothing saved")
               .arg(QLatin1String(signalNumber == SIGINT ? "SIGINT" : "SIGTERM")));
    });
  } catch (const std::system_error& error) {
    PrintError(name, QString::fromLocal8Bit(error.what()));
    return kExitFailure;
  }
  QTimer timeout;
  timeout.setSingleShot(true);
  timeout.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timeout, &QTimer::timeout, [&] {
    stop(QStringLiteral("no complete capture within %1 s (--timeout); stopped, nothing saved")
             .arg(request.TimeoutMs.value_or(0) / 1000.0));
  });

  acquisition.Go();
  if (acquisition.Running()) {
    if (request.TimeoutMs) timeout.start(*request.TimeoutMs);
    loop.exec();
  }
  if (acquisition.Running()) acquisition.Stop(StopOrigin::Acquisition);
  progress.EndLine();
  if (stoppedBy) {
    PrintError(name, *stoppedBy);
    return kExitFailure;
  }
  if (host.Error() || !host.Complete()) return kExitFailure;

  // What the window's Save writes for the capture on screen.
  const CaptureSettings& active = host.ActiveSettings();
  const std::vector<std::uint8_t> image =
      BuildCaptureImage(active.BufferSize, active.FrequencyIndex, active.TriggerMode,
                        request.Pattern.TriggerLevels, request.Pattern.EdgeChannel, host.Samples());
  const int written = WriteOutputFile(name, request.Output, image, request.Force);
  if (written == kExitOk) progress.Saved(request.Output, host.Samples().size());
  return written;
}

}  // namespace

int RunCapture(const QStringList& arguments) {
  const QString name = arguments.value(0);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Takes one capture from the analyser, as GO in the window does, and saves it as a "
      "capture file, the same bytes the window's Save would write. Progress goes to standard "
      "error; on any error the error's text does, the device is told to quit, and no file is "
      "written. SIGINT and SIGTERM stop the capture the same way."));
  const CaptureOptions options;
  parser.addOptions({options.Port, options.Frequency, options.Samples, options.Trigger,
                     options.Levels, options.EdgeChannel, options.Edge, options.Output,
                     options.Force, options.Timeout, options.Quiet});
  if (const std::optional<int> done = ParseCommandLine(parser, arguments)) return *done;
  CaptureRequest request;
  if (const std::optional<QString> wrong = ReadRequest(parser, options, request)) {
    PrintError(name, *wrong);
    return kExitUsage;
  }
  if (const std::optional<int> refused = CheckOutputPath(name, request.Output, request.Force))
    return *refused;
  return Capture(name, request);
}

}  // namespace kvx::cli
