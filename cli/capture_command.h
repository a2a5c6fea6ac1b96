#pragma once
#include <QStringList>

namespace kvx::cli {

// korvex-cli capture [options] -o FILE
int RunCapture(const QStringList& arguments);

}  // namespace kvx::cli
