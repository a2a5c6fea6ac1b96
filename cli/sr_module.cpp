// The module korvex-cli loads to write a sigrok session file (export_modules.h).
#include "app/app_info.h"
#include "cli/export_modules.h"

extern "C" __attribute__((visibility("default")))
const kvx::cli::SrModule korvex_sr_module{kvx::kVersion, kvx::decode::SigrokSessionFile};
