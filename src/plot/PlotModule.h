// The plot as a module of its own (mottlex-plot.so beside mottlex-cli), so
// that the command line loads Qt only when it is asked to draw: a run without
// a plot starts as fast and as small as ever.
#pragma once

#include <string>

#include "stats/NoiseProfile.h"

// The module's one entry, found by name. Sets `error` to what went wrong, or
// clears it.
using TSavePlotEntry = void (*)(const mottlex::TNoiseProfile& profile, const std::string& path, std::string& error);
inline constexpr const char* kSavePlotEntryName = "MottlexSaveProfilePlot";
// The same for the noise power spectra (profile.spectrum).
inline constexpr const char* kSaveSpectrumPlotEntryName = "MottlexSaveSpectrumPlot";
inline constexpr const char* kPlotModuleName = "mottlex-plot.so";
