#pragma once
#include <QStringList>

namespace kvx::cli {

// korvex-cli firmware -o FILE | --list | --install [DRIVE]
int RunFirmware(const QStringList& arguments);

}  // namespace kvx::cli
