#pragma once
#include <QStringList>

namespace kvx::cli {

// korvex-cli ports
int RunPorts(const QStringList& arguments);

}  // namespace kvx::cli
