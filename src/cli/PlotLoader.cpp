/*
 * Loads the plot module at run time and calls its entries by name. Each public function looks up
 * its entry, casts it and calls it. A failed lookup comes back as error text, or as nullopt for
 * the Qt version.
 */
#include "PlotLoader.h"

#include <dlfcn.h>

#include <filesystem>

#include "PlotModule.h"

namespace mottlex {
namespace {

std::string ModulePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // A program at /opt/x/prog looks in /opt/x, whatever the working directory. If the link cannot
  // be read, dlopen gets the module name alone.
  return (error ? std::filesystem::path(kPlotModuleName) : program.parent_path() / kPlotModuleName).string();
}

// The module's entry `name`, or null with `why` saying why not.
void* ModuleEntry(const char* name, std::string& why) {
  const std::string module = ModulePath();
  // Never closed: Qt, once started, stays for the life of the process.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror must be read before another dl call replaces its message.
    why = std::string("the plot module cannot be loaded (") + ::dlerror() + ")";
    return nullptr;
  }
  void* entry = ::dlsym(handle, name);
  if (entry == nullptr) why = module + " has no entry " + name;
  return entry;
}

// The same for drawing into `path`: `error` names the file.
void* EntryOf(const char* name, const std::string& path, std::string& error) {
  std::string why;
  void* entry = ModuleEntry(name, why);
  if (entry == nullptr) error = "cannot write " + path + ": " + why;
  return entry;
}

}  // namespace

std::string SaveThroughPlotModule(const char* entryName, const TNoiseProfile& profile, const std::string& path) {
  std::string error;
  // The cast is unchecked, so entryName must name an entry of type TSavePlotEntry. The entry
  // reports its own failure through error.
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

std::optional<std::string> QtVersionThroughPlotModule() {
  std::string why;
  void* entry = ModuleEntry(kQtVersionEntryName, why);
  // The reason in why is dropped here.
  if (entry == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<TQtVersionEntry>(entry)());
}

}  // namespace mottlex
