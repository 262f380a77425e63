#include "PlotViews.h"

#include "LevelPlot.h"
#include "PeakList.h"
#include "ProfilePlot.h"
#include "SpectrumPlot.h"

namespace mottlex {

const std::vector<TPlotView>& PlotViews() {
  static const std::vector<TPlotView> views = {
      {"Profile", PaintProfilePlot, SaveProfilePlot, "profile.png"},
      {"Noise against level", PaintLevelPlot, SaveLevelPlot, "level-plot.png", TPlotNeeds::Tiles},
      // The peaks are listed under the plot shown; the picture saved has
      // them marked on the curves.
      {"Spectrum", PaintSpectrumWithPeaks, SaveSpectrumPlot, "spectrum.png", TPlotNeeds::Spectrum},
  };
  return views;
}

}  // namespace mottlex
