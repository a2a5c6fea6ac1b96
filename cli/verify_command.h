#pragma once
#include <QStringList>

namespace kvx::cli {

// korvex-cli verify FILE...
int RunVerify(const QStringList& arguments);

}  // namespace kvx::cli
