#pragma once
#include <QStringList>

namespace kvx::cli {

// korvex-cli simulate [--link PATH] [--unpaced] [--fault NAME] [--force]
int RunSimulate(const QStringList& arguments);

}  // namespace kvx::cli
