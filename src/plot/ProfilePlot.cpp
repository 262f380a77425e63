/*
 * Translates a noise profile into the general ratio plot, which RatioPlot then paints on a widget
 * or, through SavePicture, into a file. PlotOf builds the title and calls CurveOf once per
 * direction; it leaves the curves out when there is nothing to draw, and that makes the painter
 * show the message instead.
 */
#include "ProfilePlot.h"

#include <QPainter>
#include <QRect>

#include <cmath>

#include "output/FixedDecimal.h"
#include "output/ProfileTable.h"
#include "PlotAxes.h"
#include "RatioPlot.h"
#include "SavePicture.h"

namespace mottlex {
namespace {

// One direction's curve: Tate round marks, Yoko square, the grain length in
// the legend and marked on its own text line.
TRatioCurve CurveOf(const TNoiseProfile& profile, bool vertical) {
  TRatioCurve curve;
  curve.name = vertical ? "Tate (vertical)" : "Yoko (horizontal)";
  const std::optional<TGrainLength>& grain = vertical ? profile.grainVertical : profile.grainHorizontal;
  if (grain) curve.name += ", grain " + QString::fromStdString(GrainLengthText(profile, vertical));
  curve.colour = QColor::fromRgb(vertical ? kTateColour : kYokoColour);
  curve.squareMarks = !vertical;
  for (const TProfileLag& lag : profile.lags) {
    const double ratio = (vertical ? lag.vertical : lag.horizontal).ratio;
    // A ratio that is infinite or not a number is dropped, and the line then joins its neighbours
    // directly.
    if (std::isfinite(ratio)) curve.points.emplace_back(lag.lag, ratio);
  }
  // A grain length that was not reached within the lags is still named in the legend but gets no
  // mark on the axis.
  if (grain && grain->reached) curve.grain = grain->pixels;
  curve.grainRow = vertical ? 0 : 1;
  return curve;
}

TRatioPlot PlotOf(const TNoiseProfile& profile) {
  TRatioPlot plot;
  plot.head = profile.imagePath.empty() ? "Noise profile" : "Noise profile of ";
  plot.name = PlotFileName(profile.imagePath);
  if (profile.measured) plot.tail = ", SD = " + QString::fromStdString(FixedDecimal(profile.overallDeviation, 5));
  if (profile.measured && !profile.noNoise && !profile.lags.empty()) {
    plot.curves = {CurveOf(profile, true), CurveOf(profile, false)};
    // The axis ends at the number of lags, which is the last lag itself as long as they count up
    // from 1.
    plot.lastLag = static_cast<double>(profile.lags.size());
  }
  plot.message = QString::fromStdString(profile.message);
  // A message that came with the profile takes precedence over this one.
  if (profile.measured && profile.noNoise && plot.message.isEmpty()) plot.message = "This image has no noise.";
  return plot;
}

}  // namespace

void PaintProfilePlot(QPainter& painter, const QRect& area, const TNoiseProfile& profile) {
  PaintRatioPlot(painter, area, PlotOf(profile));
}

std::string SaveProfilePlot(const TNoiseProfile& profile, const std::string& path, int width, int height) {
  return SavePicture(path, width, height, "plot", "Noise profile",
                     [&profile](QPainter& painter, const QRect& area) { PaintProfilePlot(painter, area, profile); });
}

}  // namespace mottlex
