// The plots the profile window can show beside the image, one tab each:
// what the tab says, how the plot is drawn and saved. A further plot is one
// more row of the table.
#pragma once

#include <string>
#include <vector>

#include "stats/NoiseProfile.h"

class QPainter;
class QRect;

namespace mottlex {

// What a plot is drawn from: the window's numbers, or a profile measured
// for it with the tiles or the spectra.
enum class TPlotNeeds { Numbers, Tiles, Spectrum };

struct TPlotView {
  std::string title;
  // Draws the plot of a profile into an area of a widget or image.
  void (*paint)(QPainter& painter, const QRect& area, const TNoiseProfile& profile);
  // Writes it as PNG or SVG by the name's ending; an empty answer or what
  // went wrong, naming the file.
  std::string (*save)(const TNoiseProfile& profile, const std::string& path, int width, int height);
  // The name Save plot offers first.
  std::string fileName;
  TPlotNeeds needs = TPlotNeeds::Numbers;
};

// In the order of the tabs.
const std::vector<TPlotView>& PlotViews();

}  // namespace mottlex
