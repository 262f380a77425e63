#include "PlotModule.h"

#include "ProfilePlot.h"

extern "C" __attribute__((visibility("default"))) void MottlexSaveProfilePlot(const mottlex::TNoiseProfile& profile,
                                                                            const std::string& path,
                                                                            std::string& error) {
  error = mottlex::SaveProfilePlot(profile, path);
}

// The entry must keep the type the command line calls it through.
static_assert(std::is_same_v<decltype(&MottlexSaveProfilePlot), TSavePlotEntry>);
