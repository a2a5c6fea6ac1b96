/*
 * Handles korvex's command line before and after the window exists. AnswerHelpOrVersion reads the
 * raw argv with a local parser that DescribeCommandLine sets up, prints help or the version and
 * exits. UnknownOption walks argv itself, skipping korvex's own options and those Qt takes.
 * OpenAtStart queues the load of a named file until the event loop runs. The help text uses the
 * layout helpers Wrapped, ListedEntries and kHelpWidth, and takes each window's key and name from
 * the AdditionItem constants.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "app/additions.h"
#include "app/app_info.h"
#include "app/sdimain.h"
#include "cli/help_layout.h"

namespace kvx {

namespace {

const QString kProgram = QStringLiteral("korvex");

const QString kDescription = QStringLiteral(
    "Korvex, the desktop client for an eight-channel logic analyser on a serial port: it "
    "acquires, shows, measures and saves captures (.kvx files).");

// PortableText gives the same spelling on every platform, e.g. "Ctrl+Shift+V" for kOverviewItem.
QString ItemKey(const AdditionItem& item) {
  return QKeySequence(item.Key).toString(QKeySequence::PortableText);
}

// Usage, description, argument and options as korvex-cli lays out its help, then what the
// window has beyond its menus, which nothing on the window itself lists.
QString HelpText() {
  // The first line reads "Usage: korvex [options] [FILE]".
  QString text = QStringLiteral("Usage: %1 [options] [FILE]\n\n").arg(kProgram);
  text += Wrapped(kDescription, kHelpWidth);
  text += QStringLiteral("\nArguments:\n") +
          ListedEntries({{QStringLiteral("FILE"),
                          QStringLiteral("A capture file (.kvx) to open at start, as File > Open "
                                         "would open it.")}});
  text +=
      QStringLiteral("\nOptions:\n") +
      ListedEntries({{QStringLiteral("-h, --help"), QStringLiteral("Show this help.")},
                     {QStringLiteral("-V, -v, --version"), QStringLiteral("Show the version.")}});
  // The keys and item names come from kOverviewItem, kDecodeItem and kExportItem, the same
  // constants the label column's menu is built from, so the help and the menu agree.
  text +=
      QStringLiteral("\nKeys and windows beyond the menus:\n") +
      ListedEntries(
          {{ItemKey(kOverviewItem),
            QStringLiteral("%1: the whole capture in a window of its own; a click there "
                           "centres that place in the diagram.")
                .arg(QLatin1String(kOverviewItem.Text))},
           {ItemKey(kDecodeItem),
            QStringLiteral("%1: protocol decoders (UART, SPI, I2C and many more) on the "
                           "capture, their results in a table and on the diagram.")
                .arg(QLatin1String(kDecodeItem.Text))},
           {ItemKey(kExportItem),
            QStringLiteral("%1: the capture as VCD, CSV, a PNG of the diagram or a sigrok "
                           "session, as korvex-cli export writes them.")
                .arg(QLatin1String(kExportItem.Text))},
           {QStringLiteral("right click"),
            QStringLiteral("Beside the channel labels: a menu of these three windows.")},
           {QStringLiteral("wheel"),
            QStringLiteral("Scrolls the diagram; Ctrl+wheel zooms in and out at the "
                           "pointer, Shift+wheel scrolls in time.")},
           {QStringLiteral("middle button"), QStringLiteral("Dragged over the diagram, pans it.")},
           {QStringLiteral("arrow keys"),
            QStringLiteral("With the diagram focused (click on it): Left, Right, Up, Down, "
                           "Page Up, Page Down, Home and End scroll it, Ctrl++ and Ctrl+- "
                           "zoom about its middle.")},
           {QStringLiteral("pointer at rest"),
            QStringLiteral("On a channel's row, a tool tip tells the pulse under it: its "
                           "width, period, frequency and duty cycle.")}});
  return text;
}

void Print(const QString& text) {
  // Converted to the locale's 8-bit encoding for the terminal, and flushed at once.
  std::fputs(text.toLocal8Bit().constData(), stdout);
  std::fflush(stdout);
}

}  // namespace

void DescribeCommandLine(QCommandLineParser& parser) {
  parser.setApplicationDescription(kDescription);
  parser.addHelpOption();
  parser.addOption(
      QCommandLineOption({QStringLiteral("V"), QStringLiteral("v"), QStringLiteral("version")},
                         QStringLiteral("Show the version.")));
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("A capture file (.kvx) to open at start."),
                               QStringLiteral("[FILE]"));
}

void AnswerHelpOrVersion(int& argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // The parser is described like the real one, so help and version answer to the same names.
  // parse() rather than process() returns on errors instead of ending the program.
  QCommandLineParser probe;
  DescribeCommandLine(probe);
  // Options of Qt's own (-platform, -style, ...) are unknown here; they do not hide a request
  // for help or the version.
  probe.parse(arguments);
  // --help-all, which Qt programs take, gets the same.
  if (probe.isSet(QStringLiteral("help")) || probe.isSet(QStringLiteral("help-all"))) {
    Print(HelpText());
    std::exit(0);
  }
  if (probe.isSet(QStringLiteral("version"))) {
    Print(QStringLiteral("%1 %2\n").arg(kProgram, QLatin1String(kVersion)));
    std::exit(0);
  }
}

namespace {

// The options QGuiApplication, QApplication and the X11 platform take out of the arguments
// themselves, with whether each takes the next word as its value.
struct QtOption {
  const char* Name;
  bool TakesValue;
};
// The names are given without dashes and are compared after UnknownOption strips one or two.
// TakesValue makes the scan skip the following word, as in "-style fusion".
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
                          QStringLiteral("V"), QStringLiteral("v"),    QStringLiteral("version")};
  // The scan starts at 1 to skip the program's name. A lone "-", and any word not starting with a
  // dash, counts as a positional argument and is passed over.
  for (int i = 1; i < argc; ++i) {
    const QString word = QString::fromLocal8Bit(argv[i]);
    if (word == QLatin1String("--")) break;
    if (word.size() < 2 || !word.startsWith(QLatin1Char('-'))) continue;
    // Cuts off any "=value": "--style=fusion" gives typed "--style", and after the dashes the name
    // "style".
    const QString typed = word.section(QLatin1Char('='), 0, 0);
    // Qt takes its own options with one dash or two.
    const QString name = typed.mid(typed.startsWith(QLatin1String("--")) ? 2 : 1);
    if (known.contains(name)) continue;
    if (const QtOption* qt = FindQtOption(name)) {
      // The next word is the value only when none was joined by "=": "-style fusion" skips
      // "fusion", while "-style=fusion" skips nothing.
      if (qt->TakesValue && typed == word) ++i;
      continue;
    }
    // The option is returned as typed, without its value: "--bogus=1" gives "--bogus".
    return typed;
  }
  return {};
}

void OpenAtStart(TSDIAppForm& form, const QString& file) {
  // An empty name is passed on as it is. A relative one is made absolute against the current
  // folder at start.
  const QString path = file.isEmpty() ? file : QFileInfo(file).absoluteFilePath();
  // A zero-delay single shot runs once the message loop starts. The path is captured by value, and
  // with the form as context the call is dropped if the form is gone first.
  QTimer::singleShot(0, &form, [&form, path] { form.OpenCaptureFile(path); });
}

}  // namespace kvx
