// The plot as a module of its own (mottlex-plot.so beside mottlex-cli), so
// that the command line loads Qt only when it is asked to draw: a run without
// a plot starts as fast and as small as ever.
#pragma once

#include <string>

#include "stats/NoiseProfile.h"
#include "stats/RepeatProfile.h"

// The module's entries, found by name, one per drawing: the profile plot, the
// tile map, the noise against level. Each sets `error` to what went wrong,
// or clears it.
using TSavePlotEntry = void (*)(const mottlex::TNoiseProfile& profile, const std::string& path, std::string& error);
inline constexpr const char* kSavePlotEntryName = "MottlexSaveProfilePlot";
inline constexpr const char* kSaveTileMapEntryName = "MottlexSaveTileMap";
inline constexpr const char* kSaveLevelPlotEntryName = "MottlexSaveLevelPlot";
inline constexpr const char* kSaveSpectrumPlotEntryName = "MottlexSaveSpectrumPlot";
// The same for the repeat-scan profile (--repeat with --plot).
using TSaveRepeatPlotEntry = void (*)(const mottlex::TRepeatProfile& split, const std::string& path,
                                      std::string& error);
inline constexpr const char* kSaveRepeatPlotEntryName = "MottlexSaveRepeatPlot";
// The version of Qt the module runs with ("6.4.2"), for --version.
using TQtVersionEntry = const char* (*)();
inline constexpr const char* kQtVersionEntryName = "MottlexQtVersion";
inline constexpr const char* kPlotModuleName = "mottlex-plot.so";
