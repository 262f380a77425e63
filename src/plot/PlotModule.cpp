#include "PlotModule.h"

#include "ProfilePlot.h"
#include "SpectrumPlot.h"

extern "C" __attribute__((visibility("default"))) void MottlexSaveProfilePlot(const mottlex::TNoiseProfile& profile,
                                                                            const std::string& path,
                                                                            std::string& error) {
  error = mottlex::SaveProfilePlot(profile, path);
}

extern "C" __attribute__((visibility("default"))) void MottlexSaveSpectrumPlot(const mottlex::TNoiseProfile& profile,
                                                                             const std::string& path,
                                                                             std::string& error) {
  error = mottlex::SaveSpectrumPlot(profile, path);
}

// The entries must keep the type the command line calls them through.
static_assert(std::is_same_v<decltype(&MottlexSaveProfilePlot), TSavePlotEntry>);
static_assert(std::is_same_v<decltype(&MottlexSaveSpectrumPlot), TSavePlotEntry>);
