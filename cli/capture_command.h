#pragma once
#include <QStringList>

namespace kvx::cli {

// korvex-cli capture [--port COMn] [--frequency F] [--samples N] [--trigger cmp|edge|manual]
//                    [--levels HLLLLLLL] [--edge-channel K --edge rising|falling]
//                    [--timeout SECONDS] [--quiet] -o FILE [--force]
int RunCapture(const QStringList& arguments);

}  // namespace kvx::cli
