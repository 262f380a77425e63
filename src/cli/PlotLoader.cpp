#include "PlotLoader.h"

#include <dlfcn.h>

#include <filesystem>

#include "PlotModule.h"

namespace mottlex {
namespace {

std::string ModulePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path(kPlotModuleName) : program.parent_path() / kPlotModuleName).string();
}

// The module's entry `name`, or null with `error` saying why.
void* EntryOf(const char* name, const std::string& path, std::string& error) {
  const std::string module = ModulePath();
  // Never closed: Qt, once started, stays for the life of the process.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = "cannot write " + path + ": the plot module cannot be loaded (" + ::dlerror() + ")";
    return nullptr;
  }
  void* entry = ::dlsym(handle, name);
  if (entry == nullptr) error = "cannot write " + path + ": " + module + " has no entry " + name;
  return entry;
}

}  // namespace

std::string SaveThroughPlotModule(const char* entryName, const TNoiseProfile& profile, const std::string& path) {
  std::string error;
  if (void* entry = EntryOf(entryName, path, error)) reinterpret_cast<TSavePlotEntry>(entry)(profile, path, error);
  return error;
}

std::string SaveRepeatPlotThroughModule(const TRepeatProfile& split, const std::string& path) {
  std::string error;
  if (void* entry = EntryOf(kSaveRepeatPlotEntryName, path, error)) {
    reinterpret_cast<TSaveRepeatPlotEntry>(entry)(split, path, error);
  }
  return error;
}

}  // namespace mottlex
