#include "cli/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "app/app_info.h"

namespace kvx::cli {

namespace {

std::filesystem::path ModuleFolder() {
  // The program itself, not the path it was started by: a link to it in another folder still
  // finds the modules installed beside it.
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return KORVEX_MODULE_PATH;
  program[length] = '\0';
  return (std::filesystem::path(program).parent_path() / KORVEX_MODULE_PATH).lexically_normal();
}

struct Loaded {
  const void* Module = nullptr;
  std::string Error;
};

Loaded Load(const char* file, const char* entry) {
  const std::string path = (ModuleFolder() / file).string();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return {nullptr, reason != nullptr ? reason : "cannot load " + path};
  }
  const void* module = dlsym(handle, entry);
  if (module == nullptr) {
    dlclose(handle);
    return {nullptr, path + " is no Korvex module (it has no " + entry + ")"};
  }
  // The module stays until the process ends: the application it may have made is its own.
  return {module, {}};
}

template <class Module>
const Module* Checked(const Loaded& loaded, const char* file, std::string& error) {
  if (loaded.Module == nullptr) {
    error = loaded.Error;
    return nullptr;
  }
  const auto* module = static_cast<const Module*>(loaded.Module);
  if (std::strcmp(module->Version, kVersion) != 0) {
    error = (ModuleFolder() / file).string() + " is of Korvex " + module->Version +
            ", this program of Korvex " + kVersion;
    return nullptr;
  }
  return module;
}

}  // namespace

const PngModule* LoadPngModule(std::string& error) {
  static const Loaded loaded = Load(kPngModuleFile, kPngModuleEntry);
  return Checked<PngModule>(loaded, kPngModuleFile, error);
}

const SrModule* LoadSrModule(std::string& error) {
  static const Loaded loaded = Load(kSrModuleFile, kSrModuleEntry);
  return Checked<SrModule>(loaded, kSrModuleFile, error);
}

}  // namespace kvx::cli
