#include "export/modules.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/app_info.h"

namespace kvx {

namespace {

std::filesystem::path ModuleFolder() {
  // The program itself, not the path it was started by: a link to it in another folder still
  // finds the modules installed beside it.
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  return (program.parent_path() / KORVEX_MODULE_PATH).lexically_normal();
}

struct Loaded {
  const void* Module = nullptr;
  std::string Error;
};

// The module's description, checked for this program's version. The module stays loaded until
// the process ends: the application it may have made is its own.
template <class Module>
Loaded Load(const char* file, const char* entry) {
  const std::string path = (ModuleFolder() / file).string();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return {nullptr, reason != nullptr ? reason : "cannot load " + path};
  }
  const auto* module = static_cast<const Module*>(dlsym(handle, entry));
  if (module == nullptr) {
    dlclose(handle);
    return {nullptr, path + " is no Korvex module (it has no " + entry + ")"};
  }
  if (std::strcmp(module->Version, kVersion) != 0)
    return {nullptr,
            path + " is of Korvex " + module->Version + ", this program of Korvex " + kVersion};
  return {module, {}};
}

template <class Module>
const Module* Result(const Loaded& loaded, std::string& error) {
  if (loaded.Module == nullptr) error = loaded.Error;
  return static_cast<const Module*>(loaded.Module);
}

}  // namespace

const PngModule* LoadPngModule(std::string& error) {
  static const Loaded loaded = Load<PngModule>(kPngModuleFile, kPngModuleEntry);
  return Result<PngModule>(loaded, error);
}

const SrModule* LoadSrModule(std::string& error) {
  static const Loaded loaded = Load<SrModule>(kSrModuleFile, kSrModuleEntry);
  return Result<SrModule>(loaded, error);
}

}  // namespace kvx
