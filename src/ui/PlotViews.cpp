#include "PlotViews.h"

#include "ProfilePlot.h"

namespace mottlex {

const std::vector<TPlotView>& PlotViews() {
  static const std::vector<TPlotView> views = {
      {"Profile", PaintProfilePlot, SaveProfilePlot, "profile.png"},
  };
  return views;
}

}  // namespace mottlex
