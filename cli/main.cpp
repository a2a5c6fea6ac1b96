// korvex-cli: korvex-cli <command> [options]; see commands.cpp for the commands.
#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

#include "app/app_info.h"
#include "cli/commands.h"

namespace {

QtMessageHandler previousHandler = nullptr;

// Starting the GUI application looks for a configuration in the standard places, and on a
// machine without a session (XDG_RUNTIME_DIR unset, as under cron or in a container) Qt warns
// about that on standard error; a command-line tool must not print lines it has nothing to say
// with. Only that warning is dropped.
void DropStandardPathsWarning(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: "))) return;
  previousHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // Only drawing text (a PNG's labels) needs the GUI application, and with it a platform; no
  // window is ever shown, so without a choice of the user's it is the offscreen one.
  std::unique_ptr<QCoreApplication> app;
  if (kvx::cli::NeedsGuiApplication(arguments)) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(DropStandardPathsWarning);
    app = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(QLatin1String(kvx::kCliProgramName));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kvx::kVersion));
  return kvx::cli::Dispatch(QCoreApplication::arguments());
}
