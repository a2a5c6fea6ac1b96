// korvex-cli: korvex-cli <command> [options]; see commands.cpp for the commands.
#include <QCoreApplication>

#include "app/app_info.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
  const QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("korvex-cli"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kvx::kVersion));
  return kvx::cli::Dispatch(QCoreApplication::arguments());
}
