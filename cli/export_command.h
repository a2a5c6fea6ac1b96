#pragma once
#include <QStringList>

namespace kvx::cli {

// korvex-cli export FILE --format vcd|csv|sr|png [-o OUT] [--force] [--changes-only]
//                   [--from N] [--to N] [--zoom Z] [--height H]
int RunExport(const QStringList& arguments);
// Whether these arguments ask for a PNG, which draws text.
bool ExportNeedsGui(const QStringList& arguments);

}  // namespace kvx::cli
