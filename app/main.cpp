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

// Without a display Qt would abort with a long message; say what to do instead.
bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("korvex"));
  QCoreApplication::setApplicationVersion(QLatin1String(kvx::kVersion));
  kvx::AnswerHelpOrVersion(argc, argv);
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
  commandLine.process(app);
  const QStringList files = commandLine.positionalArguments();
  if (files.size() > 1) {
    std::fputs("korvex: only one FILE can be opened\n", stderr);
    return 1;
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
