/*
 * Exposes the plot writers and Qt's version under plain C names, so that they can be looked up by
 * name at run time. Each save entry forwards to its C++ function at the default picture size and
 * hands the result back through `error`. The parameters are still C++ types, so caller and module
 * must agree on their layout and on the standard library.
 */
#include "PlotModule.h"

#include <QtGlobal>

#include "LevelPlot.h"
#include "ProfilePlot.h"
#include "TileMapPlot.h"
#include "RepeatPlot.h"
#include "SpectrumPlot.h"

// Default visibility keeps the symbol exported even in a build that hides symbols. `error` is
// overwritten on each call, so text from an earlier one does not linger.
extern "C" __attribute__((visibility("default"))) void MottlexSaveProfilePlot(const mottlex::TNoiseProfile& profile,
                                                                            const std::string& path,
                                                                            std::string& error) {
  error = mottlex::SaveProfilePlot(profile, path);
}

extern "C" __attribute__((visibility("default"))) void MottlexSaveTileMap(const mottlex::TNoiseProfile& profile,
                                                                        const std::string& path, std::string& error) {
  error = mottlex::SaveTileMap(profile, path);
}

extern "C" __attribute__((visibility("default"))) void MottlexSaveLevelPlot(const mottlex::TNoiseProfile& profile,
                                                                          const std::string& path,
                                                                          std::string& error) {
  error = mottlex::SaveLevelPlot(profile, path);
}

// Takes a TRepeatProfile instead of a TNoiseProfile, hence an entry type of its own in the checks
// below.
extern "C" __attribute__((visibility("default"))) void MottlexSaveRepeatPlot(const mottlex::TRepeatProfile& split,
                                                                           const std::string& path,
                                                                           std::string& error) {
  error = mottlex::SaveRepeatPlot(split, path);
}

extern "C" __attribute__((visibility("default"))) void MottlexSaveSpectrumPlot(const mottlex::TNoiseProfile& profile,
                                                                             const std::string& path,
                                                                             std::string& error) {
  error = mottlex::SaveSpectrumPlot(profile, path);
}

// qVersion() reports the Qt library loaded at run time, not the headers compiled against. The
// string belongs to Qt and must not be freed.
extern "C" __attribute__((visibility("default"))) const char* MottlexQtVersion() { return qVersion(); }

// The entries must keep the types the command line calls them through.
static_assert(std::is_same_v<decltype(&MottlexSaveProfilePlot), TSavePlotEntry>);
// A C symbol name carries no parameter types, so a changed signature would still be found by name
// and then be called wrongly; these checks stop the build instead.
static_assert(std::is_same_v<decltype(&MottlexSaveTileMap), TSavePlotEntry>);
static_assert(std::is_same_v<decltype(&MottlexSaveLevelPlot), TSavePlotEntry>);
static_assert(std::is_same_v<decltype(&MottlexSaveRepeatPlot), TSaveRepeatPlotEntry>);
static_assert(std::is_same_v<decltype(&MottlexSaveSpectrumPlot), TSavePlotEntry>);
static_assert(std::is_same_v<decltype(&MottlexQtVersion), TQtVersionEntry>);
