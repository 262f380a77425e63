#include "RepeatPlot.h"

#include <QPainter>
#include <QRect>

#include "output/ProfileTable.h"
#include "output/RepeatTable.h"
#include "PlotAxes.h"
#include "ProfilePlot.h"
#include "RatioPlot.h"
#include "SavePicture.h"

namespace mottlex {
namespace {

struct TPart {
  const char* name;
  bool temporal;
};

// One part of the noise in one direction: the direction's marks (round for
// Tate, square for Yoko) and colour, the temporal part dashed, lighter and
// with hollow marks, so that it is told from the fixed pattern however small
// the plot (its dashes hide between the marks); the fixed pattern's grain
// length is marked (it is the print's), the temporal one named in the legend
// only.
TRatioCurve CurveOf(const TRepeatProfile& split, const TPart& part, bool vertical) {
  TRatioCurve curve;
  curve.name = QString(vertical ? "Tate " : "Yoko ") + part.name;
  const std::optional<TGrainLength>& grain =
      part.temporal ? (vertical ? split.temporalGrainVertical : split.temporalGrainHorizontal)
                    : (vertical ? split.fixedGrainVertical : split.fixedGrainHorizontal);
  const double pixelsPerMetre = vertical ? split.pixelsPerMetreY : split.pixelsPerMetreX;
  if (grain) {
    curve.name += ", grain " + QString::fromStdString(GrainLengthText(grain, split.lags.size(), pixelsPerMetre));
  }
  curve.colour = QColor::fromRgb(part.temporal ? (vertical ? kTateTemporalColour : kYokoTemporalColour)
                                                : (vertical ? kTateColour : kYokoColour));
  curve.dashed = part.temporal;
  curve.hollowMarks = part.temporal;
  curve.squareMarks = !vertical;
  for (const TRepeatLag& lag : split.lags) {
    const TSplitLagDirection& direction = vertical ? lag.vertical : lag.horizontal;
    const TSplitFigure& ratio = part.temporal ? direction.temporalRatio : direction.fixedRatio;
    if (ratio.available) curve.points.emplace_back(lag.lag, ratio.Value());
  }
  if (!part.temporal && grain && grain->reached) curve.grain = grain->pixels;
  curve.grainRow = vertical ? 0 : 1;
  return curve;
}

TRatioPlot PlotOf(const TRepeatProfile& split) {
  TRatioPlot plot;
  plot.head = "Repeat scans (" + QString::number(split.Scans()) + ") of ";
  plot.name = split.scanPaths.empty()
                  ? QString()
                  : PlotFileName(split.scanPaths.front());
  if (split.measured) {
    plot.tail = QString::fromUtf8(", σt = ") + QString::fromStdString(SplitFigureText(split.temporal)) +
                QString::fromUtf8(", σf = ") + QString::fromStdString(SplitFigureText(split.fixed));
    for (const TPart& part : {TPart{"fixed pattern", false}, TPart{"temporal", true}}) {
      for (const bool vertical : {true, false}) {
        TRatioCurve curve = CurveOf(split, part, vertical);
        if (!curve.points.empty()) plot.curves.push_back(std::move(curve));
      }
    }
    plot.lastLag = static_cast<double>(split.lags.size());
  }
  plot.message = QString::fromStdString(split.message);
  if (split.measured && plot.curves.empty()) plot.message = "These scans have no noise.";
  return plot;
}

}  // namespace

void PaintRepeatPlot(QPainter& painter, const QRect& area, const TRepeatProfile& split) {
  PaintRatioPlot(painter, area, PlotOf(split));
}

std::string SaveRepeatPlot(const TRepeatProfile& split, const std::string& path, int width, int height) {
  return SavePicture(path, width, height, "plot", "Temporal and fixed-pattern noise",
                     [&split](QPainter& painter, const QRect& area) { PaintRepeatPlot(painter, area, split); });
}

}  // namespace mottlex
