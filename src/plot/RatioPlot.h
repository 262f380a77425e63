// A ratio plot: curves of a ratio against the lag j in one frame, with the
// reference line R = 1, grain marks and a legend, or a message in place of
// the curves. The noise profile and the repeat-scan profile are drawn by it,
// into a window, a PNG or an SVG alike.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QRect;

namespace mottlex {

struct TRatioCurve {
  QString name;  // its legend text
  QColor colour;
  bool dashed = false;
  bool squareMarks = false;        // round otherwise: told apart without colour too
  bool hollowMarks = false;        // outlined on white rather than filled
  std::vector<QPointF> points;     // (lag, ratio), finite ratios only
  std::optional<double> grain;     // a dashed mark at this lag, labelled in pixels
  int grainRow = 0;                // the text line its label takes, from the top
};

struct TRatioPlot {
  // The title: head, the image's name (shortened in the middle to fit), tail.
  QString head;
  QString name;
  QString tail;
  std::vector<TRatioCurve> curves;
  double lastLag = 1;
  // Shown in the frame when there are no curves.
  QString message;
};

// Draws `plot` into `area` of whatever device `painter` paints on.
void PaintRatioPlot(QPainter& painter, const QRect& area, const TRatioPlot& plot);

}  // namespace mottlex
