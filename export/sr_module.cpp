// The module korvex-cli and the window load to write a sigrok session file
// (export_modules.h).
#include "app/app_info.h"
#include "export/export_modules.h"

extern "C" __attribute__((visibility("default")))
const kvx::SrModule korvex_sr_module{kvx::kVersion, kvx::decode::SigrokSessionFile};
