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

}  // namespace

std::string SavePlotThroughModule(TPlotKind kind, const TNoiseProfile& profile, const std::string& path) {
  const std::string module = ModulePath();
  // Never closed: Qt, once started, stays for the life of the process.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return "cannot write " + path + ": the plot module cannot be loaded (" + ::dlerror() + ")";
  const char* name = kind == TPlotKind::Profile ? kSavePlotEntryName : kSaveSpectrumPlotEntryName;
  const auto entry = reinterpret_cast<TSavePlotEntry>(::dlsym(handle, name));
  if (entry == nullptr) return "cannot write " + path + ": " + module + " has no plot entry";
  std::string error;
  entry(profile, path, error);
  return error;
}

}  // namespace mottlex
