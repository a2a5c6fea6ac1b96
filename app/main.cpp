#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

#include "app/additions.h"
#include "app/app_info.h"
#include "app/command_line.h"
#include "app/sdimain.h"
#include "dialogs/about.h"
#include "platform/image_list.h"
#include "platform/qt_ui_services.h"

namespace {

// As korvex-cli: 2 when the command line is wrong.
constexpr int kUsageError = 2;

// Without a display Qt would abort with a long message; say what to do instead.
bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QLatin1String(kvx::kProgramName));
  QCoreApplication::setOrganizationName(QLatin1String(kvx::kOrganizationName));
  QCoreApplication::setApplicationVersion(QLatin1String(kvx::kVersion));
  kvx::AnswerHelpOrVersion(argc, argv);
  // A mistyped option is what the user has to hear first, with or without a display.
  if (const QString unknown = kvx::UnknownOption(argc, argv); !unknown.isEmpty()) {
    std::fprintf(stderr, "korvex: unknown option '%s' (see korvex --help)\n",
                 unknown.toLocal8Bit().constData());
    return kUsageError;
  }
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "korvex: no display (DISPLAY is not set); to run it headless use: "
                 "xvfb-run -s \"-screen 0 1024x768x24\" %s\n",
                 argv[0]);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setWindowIcon(kvx::ApplicationIcon());
  // Lets the desktop match the window to its entry (its icon, its name) on Wayland.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.korvex.Korvex"));
  // Qt has taken its own options out of the arguments; anything else unknown ends here.
  QCommandLineParser commandLine;
  kvx::DescribeCommandLine(commandLine);
  if (!commandLine.parse(QApplication::arguments())) {
    std::fprintf(stderr, "korvex: %s (see korvex --help)\n",
                 commandLine.errorText().toLocal8Bit().constData());
    return kUsageError;
  }
  const QStringList files = commandLine.positionalArguments();
  if (files.size() > 1) {
    std::fputs("korvex: only one FILE can be opened (see korvex --help)\n", stderr);
    return kUsageError;
  }

  kvx::QtUiServices ui;
  kvx::TSDIAppForm form(ui);
  new kvx::WindowAdditions(form);  // owned by the window
  kvx::TAboutBox aboutBox;
  form.SetAboutBox(&aboutBox);
  form.show();
  if (!files.isEmpty()) kvx::OpenAtStart(form, files.front());
  app.exec();
  return 0;
}
