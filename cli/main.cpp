// korvex-cli: korvex-cli <command> [options]; see commands.cpp for the commands.
#include <QCoreApplication>

#include <memory>
#include <string>

#include "app/app_info.h"
#include "cli/commands.h"
#include "export/modules.h"

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // Only drawing text (a PNG's labels) needs the GUI application, which the module that draws
  // makes. Without that module the run goes on as any other, and the export says why it cannot
  // draw once the command line has been checked.
  std::unique_ptr<QCoreApplication> app;
  std::string ignored;
  if (kvx::cli::NeedsGuiApplication(arguments))
    if (const kvx::PngModule* module = kvx::LoadPngModule(ignored))
      app.reset(module->MakeApplication(argc, argv));
  if (!app) app = std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication::setApplicationName(QLatin1String(kvx::kCliProgramName));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kvx::kVersion));
  return kvx::cli::Dispatch(QCoreApplication::arguments());
}
