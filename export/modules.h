#pragma once
// Loading the export modules (export_modules.h). They sit in the folder KORVEX_MODULE_PATH names
// relative to the folder of the program, korvex-cli or korvex, which are installed side by side
// (bin/../lib/korvex/cli) and built side by side. Each is loaded at most once per run, by
// whichever thread asks first.
#include <string>

#include "export/export_modules.h"

namespace kvx {

// The module, or null with `error` set to why it cannot be had (the loader's reason, naming the
// file, or the version it was built for when that is not this program's).
const PngModule* LoadPngModule(std::string& error);
const SrModule* LoadSrModule(std::string& error);

}  // namespace kvx
