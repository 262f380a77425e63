/*
 * Paints a ratio plot in one pass with a painter object that lives only for that call. The title
 * comes first; then the scales are chosen from the data, and the grid, reference line, grain
 * marks, curves and legend are laid over one another in that order. The frame and the scales are
 * shared state: they must be set before anything is placed, because X and Y turn lags and ratios
 * into device positions through them. Without curves, only the frame and a message are drawn.
 */
#include "RatioPlot.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

#include "PlotAxes.h"

namespace mottlex {
namespace {

const QColor kGridColour(0xE4, 0xE4, 0xE4);
const QColor kReferenceColour(0x70, 0x70, 0x70);
const QString kReferenceText = "R = 1: no grain, pixels independent";

QString Decimal(double value, int decimals) { return QString::number(value, 'f', decimals); }

// Paints one plot into one rectangle: the title, the frame with its axes,
// and either the curves or the message that replaces them.
class TPlotPainter {
 public:
  TPlotPainter(QPainter& painter, const QRect& area, const TRatioPlot& plot)
      : painter_(painter), area_(area), plot_(plot) {
    // Margins, bands and legend rows are multiples of line_, so the picture's proportions follow
    // the font chosen for the area.
    line_ = UsePlotFont(painter_, area);
  }

  void Paint() {
    painter_.fillRect(area_, Qt::white);
    PaintTitle();
    if (plot_.curves.empty()) {
      // With no tick labels to hold, the left margin is narrower than the one ChooseScales takes.
      frame_ = FrameWithout(line_ * 1.5, line_ * 2.6);
      PaintFrameAndTitles();
      PaintMessage();
      return;
    }
    ChooseScales();
    PaintGrid();
    PaintFrameAndTitles();
    PaintReferenceLine();
    for (const TRatioCurve& curve : plot_.curves) PaintGrainLine(curve);
    for (const TRatioCurve& curve : plot_.curves) PaintCurve(curve);
    // Over the curves, which cross them where the plot is small.
    for (const TRatioCurve& curve : plot_.curves) PaintGrainLabel(curve);
    PaintLegend();
  }

 private:
  // Takes the left and bottom margins from the caller and sets the others itself. The 2.2 lines at
  // the top clear the title band, which ends at 0.4 + 1.4 = 1.8 lines; the right margin leaves
  // room for the half of the last lag label that hangs past the frame.
  QRectF FrameWithout(double left, double bottom) const {
    const double top = area_.top() + line_ * 2.2;
    const double right = area_.right() - std::max(12.0, line_);
    return QRectF(QPointF(area_.left() + left, top), QPointF(right, area_.bottom() - bottom));
  }

  void PaintTitle() {
    QFont bold = painter_.font();
    bold.setBold(true);
    painter_.save();
    painter_.setFont(bold);
    const QFontMetricsF metrics(bold);
    // What is left for the name after head, tail and one line of space at each side. In an area
    // 800 wide with a line of 16 and 300 taken by head and tail, that is 800 - 32 - 300 = 468. The
    // lower limit of one line below keeps the width given to the elision positive.
    const double room = area_.width() - 2 * line_ - metrics.horizontalAdvance(plot_.head + plot_.tail);
    const QString name = metrics.elidedText(plot_.name, Qt::ElideMiddle, std::max(room, line_));
    const QRectF band(area_.left(), area_.top() + line_ * 0.4, area_.width(), line_ * 1.4);
    painter_.setPen(Qt::black);
    painter_.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, plot_.head + name + plot_.tail);
    painter_.restore();
  }

  // Sets the frame first, since the number of steps on each axis depends on its size. The left
  // margin is measured with "0.00", the widest form a ratio label is expected to take.
  void ChooseScales() {
    double highest = 0;
    for (const TRatioCurve& curve : plot_.curves) {
      for (const QPointF& point : curve.points) highest = std::max(highest, point.y());
    }
    const QFontMetricsF metrics(painter_.font());
    frame_ = FrameWithout(line_ * 1.6 + metrics.horizontalAdvance("0.00") + 8, line_ * 2.6);
    // At least 1.1, so that the reference line at 1 stays inside the frame even when the ratios
    // are all lower; otherwise 4 % of headroom over the highest point.
    const double wantedTop = std::max(1.1, highest * 1.04);
    ratioStep_ = NiceStep(wantedTop, std::max(2, static_cast<int>(frame_.height() / (line_ * 2))), false);
    // Rounds the top up to a whole number of steps: a highest ratio of 1.3 wants 1.352, and with a
    // step of 0.2 the axis ends at 7 x 0.2 = 1.4. The small subtraction stops a rounding error
    // just above a whole number from adding an empty step.
    ratioTop_ = std::ceil(wantedTop / ratioStep_ - 1e-9) * ratioStep_;
    // X and MarkRadius divide by this, so it is never below 1.
    lastLag_ = std::max(1.0, plot_.lastLag);
    lagStep_ = NiceStep(lastLag_, std::max(2, static_cast<int>(frame_.width() / (line_ * 4))), true);
  }

  double X(double lag) const { return frame_.left() + lag / lastLag_ * frame_.width(); }
  // Device y grows downwards, hence the subtraction: ratio 0 lies on the bottom edge and ratioTop_
  // on the top edge.
  double Y(double ratio) const { return frame_.bottom() - ratio / ratioTop_ * frame_.height(); }

  // As many decimals as the step needs: 0.05 gives two, 0.2 gives one, 1 gives none. The tolerance
  // keeps a step of 0.1 that came out slightly low at one decimal.
  int RatioDecimals() const { return ratioStep_ < 0.1 - 1e-12 ? 2 : (ratioStep_ < 1 ? 1 : 0); }

  void PaintGrid() {
    const QFontMetricsF metrics(painter_.font());
    painter_.save();
    // Each position is index times step, so errors do not add up along the axis, and the tolerance
    // keeps the topmost line from being lost to rounding.
    for (int i = 0; i * ratioStep_ <= ratioTop_ + 1e-9; ++i) {
      const double y = Y(i * ratioStep_);
      painter_.setPen(QPen(kGridColour, 1));
      painter_.drawLine(QPointF(frame_.left(), y), QPointF(frame_.right(), y));
      painter_.setPen(Qt::black);
      painter_.drawLine(QPointF(frame_.left() - 4, y), QPointF(frame_.left(), y));
      const QString label = Decimal(i * ratioStep_, RatioDecimals());
      // The label box is two lines high and centred on the grid line; it ends 7 pixels before the
      // frame, clear of the 4-pixel tick.
      painter_.drawText(QRectF(area_.left(), y - line_, frame_.left() - 7 - area_.left(), 2 * line_),
                        Qt::AlignRight | Qt::AlignVCenter, label);
    }
    // Unlike the ratio axis, this one is not rounded up to a whole step: with a last lag of 64 and
    // a step of 10, the last grid line is at 60 and the frame ends at 64.
    for (int i = 0; i * lagStep_ <= lastLag_ + 1e-9; ++i) {
      const double x = X(i * lagStep_);
      painter_.setPen(QPen(kGridColour, 1));
      painter_.drawLine(QPointF(x, frame_.top()), QPointF(x, frame_.bottom()));
      painter_.setPen(Qt::black);
      painter_.drawLine(QPointF(x, frame_.bottom()), QPointF(x, frame_.bottom() + 4));
      const QString label = QString::number(i * lagStep_);
      const double width = metrics.horizontalAdvance(label) + 8;
      painter_.drawText(QRectF(x - width / 2, frame_.bottom() + 5, width, line_), Qt::AlignCenter, label);
    }
    painter_.restore();
  }

  void PaintFrameAndTitles() {
    PaintFrameAndAxisTitles(painter_, area_, frame_, line_, "lag j (pixels)",
                            "ratio Rj = SDj / SD");
  }


  void PaintMessage() {
    const QString message = plot_.message.isEmpty() ? "No image measured yet." : plot_.message;
    painter_.save();
    painter_.setPen(Qt::black);
    painter_.drawText(frame_.adjusted(line_, line_, -line_, -line_), Qt::AlignCenter | Qt::TextWordWrap, message);
    painter_.restore();
  }

  void PaintReferenceLine() {
    painter_.save();
    painter_.setPen(QPen(kReferenceColour, 1.2, Qt::DashLine));
    // Needs no range check, because ChooseScales keeps the top of the axis at 1.1 or more.
    painter_.drawLine(QPointF(frame_.left(), Y(1)), QPointF(frame_.right(), Y(1)));
    painter_.restore();
  }

  // A dashed line at the curve's grain length, under the curves.
  void PaintGrainLine(const TRatioCurve& curve) {
    // A grain length beyond the last lag has no place on the axis. PaintGrainLabel makes the same
    // test, so line and label appear together; change both or neither.
    if (!curve.grain || *curve.grain > lastLag_) return;
    const double x = X(*curve.grain);
    painter_.save();
    painter_.setPen(QPen(curve.colour, 1.5, Qt::DashLine));
    painter_.drawLine(QPointF(x, frame_.top()), QPointF(x, frame_.bottom()));
    painter_.restore();
  }

  // The grain length's label at the top of its line, on the curve's own text
  // line, so that close marks stay legible.
  void PaintGrainLabel(const TRatioCurve& curve) {
    if (!curve.grain || *curve.grain > lastLag_) return;
    const double x = X(*curve.grain);
    painter_.save();
    const QString label = Decimal(*curve.grain, 2) + " px";
    const double width = QFontMetricsF(painter_.font()).horizontalAdvance(label) + 6;
    // The label stands right of its line unless it would leave the frame. With the line at 780, a
    // width of 50 and the frame ending at 784, 833 is too far, so the box starts at 780 - 3 - 50 =
    // 727.
    const bool fitsRight = x + 3 + width <= frame_.right();
    const QRectF box(fitsRight ? x + 3 : x - 3 - width, frame_.top() + 2 + curve.grainRow * line_, width, line_);
    // Nearly opaque white, so that the text stays readable over the curves painted before it.
    painter_.fillRect(box, QColor(255, 255, 255, 220));
    painter_.setPen(curve.colour);
    painter_.drawText(box, Qt::AlignCenter, label);
    painter_.restore();
  }

  std::vector<QPointF> PointsOf(const TRatioCurve& curve) const {
    std::vector<QPointF> points;
    for (const QPointF& point : curve.points) points.emplace_back(X(point.x()), Y(point.y()));
    return points;
  }

  // Marks shrink and then vanish as the lags crowd together. In a frame 740 wide, 100 lags are 7.4
  // pixels apart and get radius 3, 150 lags (4.9) get radius 2, and 200 lags (3.7) get none.
  double MarkRadius() const {
    const double spacing = frame_.width() / lastLag_;
    return spacing >= 7 ? 3 : (spacing >= 4 ? 2 : 0);
  }

  // Filled marks, or hollow ones: white inside a ring of the curve's colour.
  void PaintMark(const QPointF& at, const TRatioCurve& curve, double radius) {
    // Changes the painter's pen and brush and does not put them back: callers save and restore
    // around it and set their own pen again before drawing anything else.
    painter_.setPen(curve.hollowMarks ? QPen(curve.colour, 1.5) : QPen(Qt::NoPen));
    painter_.setBrush(curve.hollowMarks ? QColor(Qt::white) : curve.colour);
    if (curve.squareMarks) {
      painter_.drawRect(QRectF(at.x() - radius, at.y() - radius, 2 * radius, 2 * radius));
    } else {
      painter_.drawEllipse(at, radius, radius);
    }
  }

  // Used for the curve and for its legend sample, so that the two cannot drift apart.
  QPen CurvePen(const TRatioCurve& curve) const {
    return QPen(curve.colour, 2, curve.dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  }

  void PaintCurve(const TRatioCurve& curve) {
    const std::vector<QPointF> points = PointsOf(curve);
    painter_.save();
    // Intersecting keeps the clip to the area set by PaintRatioPlot; the restore at the end lifts
    // this narrower one.
    painter_.setClipRect(frame_, Qt::IntersectClip);
    painter_.setPen(CurvePen(curve));
    // Drawn before the marks, which both cover the line and replace its pen.
    painter_.drawPolyline(points.data(), static_cast<int>(points.size()));
    const double radius = MarkRadius();
    if (radius > 0) {
      for (const QPointF& point : points) PaintMark(point, curve, radius);
    }
    painter_.restore();
  }

  // The legend goes to the first corner of the frame that no curve crosses.
  QRectF LegendBox(const QSizeF& size) const {
    const double margin = 8;
    // The two lines left out at the top are where the grain labels of rows 0 and 1 stand.
    const QRectF inner = frame_.adjusted(margin, margin + 2 * line_, -margin, -margin);
    // In order of preference: bottom right, middle right, top left, bottom left.
    const QRectF candidates[] = {
        QRectF(inner.right() - size.width(), inner.bottom() - size.height(), size.width(), size.height()),
        QRectF(inner.right() - size.width(), inner.center().y() - size.height() / 2, size.width(), size.height()),
        QRectF(inner.left(), inner.top(), size.width(), size.height()),
        QRectF(inner.left(), inner.bottom() - size.height(), size.width(), size.height()),
    };
    std::vector<QPointF> curves;
    for (const TRatioCurve& curve : plot_.curves) {
      const std::vector<QPointF> points = PointsOf(curve);
      curves.insert(curves.end(), points.begin(), points.end());
    }
    for (const QRectF& candidate : candidates) {
      // The test is made on the data points in device positions. The 4 pixels added around the box
      // exceed the largest mark radius of 3, so a mark next to the legend is not touched.
      const bool free = std::none_of(curves.begin(), curves.end(), [&](const QPointF& point) {
        return candidate.adjusted(-4, -4, 4, 4).contains(point);
      });
      if (free) return candidate;
    }
    // With every place taken the legend goes bottom right, over the curves.
    return candidates[0];
  }

  // One row per curve, then the reference line: the curves hover around it,
  // so its name goes here rather than onto the line.
  void PaintLegend() {
    const QFontMetricsF metrics(painter_.font());
    const double sample = line_ * 2;
    const double rows = static_cast<double>(plot_.curves.size());
    double textWidth = metrics.horizontalAdvance(kReferenceText);
    for (const TRatioCurve& curve : plot_.curves) {
      textWidth = std::max(textWidth, metrics.horizontalAdvance(curve.name));
    }
    // One row per curve, one for the reference line and 0.3 lines of padding above and below: two
    // curves make 3.6 lines.
    const QRectF box = LegendBox(QSizeF(sample + textWidth + line_ * 1.2, line_ * (rows + 1.6)));
    painter_.save();
    painter_.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
    painter_.setBrush(QColor(255, 255, 255, 235));
    painter_.drawRect(box);
    // 0.8 lines down is the middle of the first text row, which starts at 0.3 and is one line
    // high.
    const QPointF sampleStart(box.left() + line_ * 0.4, box.top() + line_ * 0.8);
    const QRectF text(box.left() + line_ * 0.8 + sample, box.top() + line_ * 0.3, textWidth + line_, line_);
    for (std::size_t row = 0; row < plot_.curves.size(); ++row) {
      const TRatioCurve& curve = plot_.curves[row];
      const QPointF start = sampleStart + QPointF(0, row * line_);
      painter_.setPen(CurvePen(curve));
      painter_.drawLine(start, start + QPointF(sample, 0));
      // A fixed radius, so the legend shows the mark's shape even where MarkRadius leaves the
      // curves without marks.
      PaintMark(start + QPointF(sample / 2, 0), curve, 3);
      painter_.setPen(Qt::black);
      painter_.drawText(text.translated(0, row * line_), Qt::AlignLeft | Qt::AlignVCenter, curve.name);
    }
    const QPointF start = sampleStart + QPointF(0, rows * line_);
    painter_.setPen(QPen(kReferenceColour, 1.2, Qt::DashLine));
    painter_.drawLine(start, start + QPointF(sample, 0));
    painter_.setPen(Qt::black);
    painter_.drawText(text.translated(0, rows * line_), Qt::AlignLeft | Qt::AlignVCenter, kReferenceText);
    painter_.restore();
  }

  QPainter& painter_;
  QRect area_;
  // Held by reference, so the plot must outlive the painter object; PaintRatioPlot uses it within
  // a single statement.
  const TRatioPlot& plot_;
  double line_ = 0;
  QRectF frame_;
  double ratioTop_ = 1.1;
  double ratioStep_ = 0.1;
  double lastLag_ = 1;
  double lagStep_ = 1;
};

}  // namespace

// The clip set here replaces the caller's for the duration of the call; save and restore give back
// the caller's clip, font, pen and render hints.
void PaintRatioPlot(QPainter& painter, const QRect& area, const TRatioPlot& plot) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setClipRect(area);
  TPlotPainter(painter, area, plot).Paint();
  painter.restore();
}

}  // namespace mottlex
