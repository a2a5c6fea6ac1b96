#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include "app/sdimain.h"

namespace kvx {

void DescribeCommandLine(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral(
      "Korvex, the desktop client for an eight-channel logic analyser on a serial port: it "
      "acquires, shows, measures and saves captures (.kvx files)."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("A capture file (.kvx) to open at start."),
                               QStringLiteral("[FILE]"));
}

void AnswerHelpOrVersion(int& argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser probe;
  DescribeCommandLine(probe);
  // Options of Qt's own (-platform, -style, ...) are unknown here; they do not hide a request
  // for help or the version.
  const bool parsed = probe.parse(arguments);
  const bool help = probe.isSet(QStringLiteral("help")) || probe.isSet(QStringLiteral("help-all"));
  const bool version = probe.isSet(QStringLiteral("version"));
  if (!help && !version) return;

  // The help text names the program as it was called, which Qt takes from the application.
  const QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  DescribeCommandLine(parser);
  if (parsed) parser.process(application);  // prints and exits, --help-all included
  if (version) parser.showVersion();
  parser.showHelp();
}

void OpenAtStart(TSDIAppForm& form, const QString& file) {
  const QString path = file.isEmpty() ? file : QFileInfo(file).absoluteFilePath();
  QTimer::singleShot(0, &form, [&form, path] { form.OpenCaptureFile(path); });
}

}  // namespace kvx
