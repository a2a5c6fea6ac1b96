// The module korvex-cli loads to write a sigrok session file (export_modules.h).
#include "app/app_info.h"
#include "cli/export_modules.h"

namespace {

constexpr kvx::cli::SrModule kModule{kvx::kVersion, kvx::decode::SigrokSessionFile};

}  // namespace

extern "C" __attribute__((visibility("default"))) const kvx::cli::SrModule* korvex_sr_module() {
  return &kModule;
}
