#pragma once
#include <QStringList>

namespace kvx::cli {

// korvex-cli export --format <vcd|csv|sr|png> [options] FILE
int RunExport(const QStringList& arguments);
// Whether these arguments ask for a PNG, which draws text.
bool ExportNeedsGui(const QStringList& arguments);

}  // namespace kvx::cli
