#pragma once
#include <QStringList>

namespace kvx::cli {

// korvex-cli info [--json] FILE...
int RunInfo(const QStringList& arguments);

}  // namespace kvx::cli
