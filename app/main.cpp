#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/additions.h"
#include "app/app_info.h"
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
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "korvex: no display (DISPLAY is not set); to run it headless use: "
                 "xvfb-run -s \"-screen 0 1024x768x24\" %s\n",
                 argv[0]);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvex"));
  QApplication::setApplicationVersion(QLatin1String(kvx::kVersion));
  QApplication::setWindowIcon(kvx::ApplicationIcon());

  kvx::QtUiServices ui;
  kvx::TSDIAppForm form(ui);
  new kvx::WindowAdditions(form);  // owned by the window
  kvx::TAboutBox aboutBox;
  form.SetAboutBox(&aboutBox);
  form.show();
  app.exec();
  return 0;
}
