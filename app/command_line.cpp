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

namespace {

// The options QGuiApplication, QApplication and the X11 platform take out of the arguments
// themselves, with whether each takes the next word as its value.
struct QtOption {
  const char* Name;
  bool TakesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"name", true},
    {"icon", true},
    {"visual", true},
    {"ncols", true},
    {"cmap", true},
    {"qmljsdebugger", false},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
    {"testability", false},
};

const QtOption* FindQtOption(const QString& name) {
  for (const QtOption& option : kQtOptions)
    if (name == QLatin1String(option.Name)) return &option;
  return nullptr;
}

}  // namespace

QString UnknownOption(int argc, char** argv) {
  // What DescribeCommandLine's help and version options answer to.
  const QStringList known{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("help-all"),
                          QStringLiteral("v"), QStringLiteral("version")};
  for (int i = 1; i < argc; ++i) {
    const QString word = QString::fromLocal8Bit(argv[i]);
    if (word == QLatin1String("--")) break;
    if (word.size() < 2 || !word.startsWith(QLatin1Char('-'))) continue;
    const QString typed = word.section(QLatin1Char('='), 0, 0);
    // Qt takes its own options with one dash or two.
    const QString name = typed.mid(typed.startsWith(QLatin1String("--")) ? 2 : 1);
    if (known.contains(name)) continue;
    if (const QtOption* qt = FindQtOption(name)) {
      if (qt->TakesValue && typed == word) ++i;
      continue;
    }
    return typed;
  }
  return {};
}

void OpenAtStart(TSDIAppForm& form, const QString& file) {
  const QString path = file.isEmpty() ? file : QFileInfo(file).absoluteFilePath();
  QTimer::singleShot(0, &form, [&form, path] { form.OpenCaptureFile(path); });
}

}  // namespace kvx
