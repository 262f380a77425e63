/*
 * Draws a scatter with one point per tile, its SD over its mean, and marks the overall mean and SD
 * on the same axes. PaintLevelPlot sets up the painter and hands over to a TLevelPainter that
 * lives for one call. Its Paint gathers the points, derives the frame and both scales from them,
 * and then draws from the back to the front. X, Y and the drawing steps read what ChooseScales
 * stored, so it has to run before them. Without tiles, a message in a plain frame takes the place
 * of the plot. SaveLevelPlot passes the same routine to SavePicture.
 */
#include "LevelPlot.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <vector>

#include "output/FixedDecimal.h"
#include "PlotAxes.h"
#include "ProfilePlot.h"
#include "SavePicture.h"
#include "TileMapPlot.h"

namespace mottlex {
namespace {

const QColor kGridColour(0xE4, 0xE4, 0xE4);
// The two direction colours are reused here to tell the tiles' points from the measured image's
// mark; they say nothing about direction in this plot.
const QColor kTileColour = QColor::fromRgb(kTateColour);
const QColor kImageColour = QColor::fromRgb(kYokoColour);

// Paints one plot into one rectangle: the title, the legend, the frame with
// its axes, the tiles' points and the measured image's, or the message that
// replaces them.
class TLevelPainter {
 public:
  // Leaves the plots' font set on the painter, since later steps measure and draw with
  // painter_.font(). PaintLevelPlot's save and restore undo it.
  TLevelPainter(QPainter& painter, const QRect& area, const TNoiseProfile& profile)
      : painter_(painter), area_(area), profile_(profile) {
    line_ = UsePlotFont(painter_, area);
  }

  void Paint() {
    painter_.fillRect(area_, Qt::white);
    PaintTitle();
    if (!profile_.measured || !profile_.tiles || profile_.tiles->grid.Tiles() == 0) {
      // No values means no tick labels, so a fixed left margin will do. frame_ must be set before
      // the two calls below, which both lay out from it.
      frame_ = FrameWithout(line_ * 1.5);
      PaintFrameAndTitles();
      PaintMessage();
      return;
    }
    // The order matters: ChooseScales reads the gathered points and sets frame_ and the scales for
    // everything below. The grid goes first so that the frame, the points and the image's mark lie
    // over it.
    GatherPoints();
    ChooseScales();
    PaintGrid();
    PaintFrameAndTitles();
    PaintPoints();
    PaintImagePoint();
    PaintLegend();
  }

 private:
  // Below the title and the legend's line.
  QRectF FrameWithout(double left) const {
    // In line heights below the top, the title takes 0.4 to 1.8 and the legend 1.8 to 2.8, so the
    // frame starts at 3.3. The 2.6 left at the bottom hold the tick labels and the axis title,
    // which ends 2.5 below the frame.
    const double top = area_.top() + line_ * 3.3;
    const double right = area_.right() - std::max(12.0, line_);
    return QRectF(QPointF(area_.left() + left, top), QPointF(right, area_.bottom() - line_ * 2.6));
  }

  void PaintTitle() {
    QFont bold = painter_.font();
    bold.setBold(true);
    painter_.save();
    painter_.setFont(bold);
    QString title = profile_.imagePath.empty() ? "Noise against level"
                                               : "Noise against level of " + PlotFileName(profile_.imagePath);
    if (profile_.tiles) {
      // The numbers are filled in before this part joins the title, so a "%1" in the image's file
      // name is not taken for a placeholder.
      title += QString(": %1 tiles of %2 x %3 px")
                   .arg(profile_.tiles->grid.Tiles())
                   .arg(profile_.tiles->grid.tileWidth)
                   .arg(profile_.tiles->grid.tileHeight);
    }
    // Cutting in the middle keeps both the start of the title and the tile counts at its end when
    // a long file name does not fit.
    const QString shown = QFontMetricsF(bold).elidedText(title, Qt::ElideMiddle, area_.width() - 2 * line_);
    painter_.setPen(Qt::black);
    painter_.drawText(QRectF(area_.left(), area_.top() + line_ * 0.4, area_.width(), line_ * 1.4),
                      Qt::AlignHCenter | Qt::AlignVCenter, shown);
    painter_.restore();
  }

  // Fills means_ and deviations_ in step: index i is the same tile in both, which ChooseScales and
  // PaintPoints rely on.
  void GatherPoints() {
    const TTileMap& map = *profile_.tiles;
    means_.reserve(static_cast<std::size_t>(map.grid.Tiles()));
    deviations_.reserve(means_.capacity());
    for (std::int64_t i = 0; i < map.grid.Tiles(); ++i) {
      means_.push_back(TileMean(map, i));
      deviations_.push_back(TileDeviation(map, i));
    }
  }

  // The SD axis is the tiles': the whole image's point joins it unless its
  // SD is more than twice the highest tile SD (an image of several gray
  // levels, a step wedge), and is then marked at the top edge.
  void ChooseScales() {
    // Starting from the overall mean keeps the image's mark within the level axis, even when its
    // SD is off the scale.
    double low = profile_.overallMean, high = profile_.overallMean, top = 0;
    for (std::size_t i = 0; i < means_.size(); ++i) {
      low = std::min(low, means_[i]);
      high = std::max(high, means_[i]);
      top = std::max(top, deviations_[i]);
    }
    // Compared before the image's SD can raise `top`. With a highest tile SD of 5, an image SD of
    // 9 extends the axis, while 12 is above 10 and gets the arrow.
    imageOffScale_ = profile_.overallDeviation > 2 * top;
    if (!imageOffScale_) top = std::max(top, profile_.overallDeviation);
    // Means from 100 to 200 get a pad of 6, so the axis runs from 94 to 206. When all means are
    // equal there is no range to take a share of, and the pad of at least 1 keeps X from dividing
    // by zero.
    const double pad = high > low ? (high - low) * 0.06 : std::max(1.0, high * 0.05);
    levelLow_ = std::max(0.0, low - pad);
    levelHigh_ = high + pad;
    const double wantedTop = top > 0 ? top * 1.08 : 1;
    const QFontMetricsF metrics(painter_.font());
    // The left margin depends on the label width, but the step is chosen only after the frame is
    // known. A quarter of the top stands in for the step to estimate the decimals.
    frame_ = FrameWithout(line_ * 1.6 + metrics.horizontalAdvance(Label(wantedTop, wantedTop / 4)) + 10);
    // Allows about one tick per two line heights. A wanted top of 5.4 in a frame 400 high with
    // lines of 16 gives at most 12 ticks, a step of 0.5 and, rounded up to a whole step below, a
    // top of 5.5.
    deviationStep_ = NiceStep(wantedTop, std::max(2, static_cast<int>(frame_.height() / (line_ * 2))), false);
    deviationTop_ = std::ceil(wantedTop / deviationStep_ - 1e-9) * deviationStep_;
    levelStep_ = NiceStep(levelHigh_ - levelLow_, std::max(2, static_cast<int>(frame_.width() / (line_ * 5))), false);
  }

  static QString Label(double value, double step) { return QString::number(value, 'f', DecimalsForStep(step)); }

  double X(double level) const { return frame_.left() + (level - levelLow_) / (levelHigh_ - levelLow_) * frame_.width(); }
  // View coordinates grow downwards, so an SD of 0 lies on the frame's bottom edge and
  // deviationTop_ on its top edge.
  double Y(double deviation) const { return frame_.bottom() - deviation / deviationTop_ * frame_.height(); }

  void PaintGrid() {
    const QFontMetricsF metrics(painter_.font());
    painter_.save();
    // The tolerance, a tiny part of a step, keeps the top line when rounding puts i *
    // deviationStep_ just above deviationTop_.
    for (int i = 0; i * deviationStep_ <= deviationTop_ + 1e-9 * deviationStep_; ++i) {
      const double y = Y(i * deviationStep_);
      painter_.setPen(QPen(kGridColour, 1));
      painter_.drawLine(QPointF(frame_.left(), y), QPointF(frame_.right(), y));
      painter_.setPen(Qt::black);
      painter_.drawLine(QPointF(frame_.left() - 4, y), QPointF(frame_.left(), y));
      painter_.drawText(QRectF(area_.left(), y - line_, frame_.left() - 7 - area_.left(), 2 * line_),
                        Qt::AlignRight | Qt::AlignVCenter, Label(i * deviationStep_, deviationStep_));
    }
    // Begins at the first multiple of the step inside the axis: from 94 with a step of 20,
    // ceil(4.7) is 5 and the first line is at 100. Unlike the SD axis, this one need not start or
    // end on a tick.
    for (double level = std::ceil(levelLow_ / levelStep_ - 1e-9) * levelStep_;
         level <= levelHigh_ + 1e-9 * levelStep_; level += levelStep_) {
      const double x = X(level);
      painter_.setPen(QPen(kGridColour, 1));
      painter_.drawLine(QPointF(x, frame_.top()), QPointF(x, frame_.bottom()));
      painter_.setPen(Qt::black);
      painter_.drawLine(QPointF(x, frame_.bottom()), QPointF(x, frame_.bottom() + 4));
      const QString label = Label(level, levelStep_);
      const double width = metrics.horizontalAdvance(label) + 8;
      painter_.drawText(QRectF(x - width / 2, frame_.bottom() + 5, width, line_), Qt::AlignCenter, label);
    }
    painter_.restore();
  }

  void PaintFrameAndTitles() {
    PaintFrameAndAxisTitles(painter_, area_, frame_, line_, "tile mean (" + GrayLevelUnits(profile_.maxValue) + ")",
                            "tile SD (gray levels)");
  }


  // A measured profile gets here only for want of tiles, so that reason replaces its own message.
  // The last text covers a profile with neither a measurement nor a message.
  void PaintMessage() {
    QString message = QString::fromStdString(profile_.message);
    if (profile_.measured) message = "The run was not asked for tiles.";
    if (message.isEmpty()) message = "No image measured yet.";
    painter_.save();
    painter_.setPen(Qt::black);
    painter_.drawText(frame_.adjusted(line_, line_, -line_, -line_), Qt::AlignCenter | Qt::TextWordWrap, message);
    painter_.restore();
  }

  // Many tiles make a cloud: the more there are, the smaller and lighter
  // each point.
  double PointRadius() const { return means_.size() <= 2000 ? 2.6 : (means_.size() <= 20000 ? 1.7 : 1.1); }

  void PaintPoints() {
    std::vector<QPointF> points;
    points.reserve(means_.size());
    for (std::size_t i = 0; i < means_.size(); ++i) points.emplace_back(X(means_[i]), Y(deviations_[i]));
    QColor colour = kTileColour;
    colour.setAlpha(means_.size() <= 2000 ? 200 : 110);
    painter_.save();
    // Intersecting keeps the clip to the plot's area that PaintLevelPlot set. Points on an edge,
    // such as tiles with an SD of 0, are cut at the frame.
    painter_.setClipRect(frame_, Qt::IntersectClip);
    // A point drawn with a round cap is a filled disc as wide as the pen, hence twice the radius.
    painter_.setPen(QPen(colour, 2 * PointRadius(), Qt::SolidLine, Qt::RoundCap));
    painter_.drawPoints(points.data(), static_cast<int>(points.size()));
    painter_.restore();
  }

  // Leaves its pen and brush on the painter, so callers wrap it in save and restore and set their
  // own pen before drawing text.
  void PaintDiamond(const QPointF& at, double radius) {
    const QPointF corners[] = {at + QPointF(0, -radius), at + QPointF(radius, 0), at + QPointF(0, radius),
                               at + QPointF(-radius, 0)};
    painter_.setPen(QPen(Qt::black, 1.2));
    painter_.setBrush(kImageColour);
    painter_.drawPolygon(corners, 4);
  }

  // Not clipped to the frame, so a diamond near an edge is drawn whole.
  void PaintImagePoint() {
    painter_.save();
    if (!imageOffScale_) {
      PaintDiamond(QPointF(X(profile_.overallMean), Y(profile_.overallDeviation)), 6.5);
    } else {
      // Off the scale: an arrow up from the top edge at the image's mean.
      const double x = X(profile_.overallMean), y = frame_.top();
      const QPointF arrow[] = {QPointF(x, y + 1), QPointF(x + 6, y + 11), QPointF(x - 6, y + 11)};
      painter_.setPen(QPen(Qt::black, 1.2));
      painter_.setBrush(kImageColour);
      painter_.drawPolygon(arrow, 3);
      painter_.setPen(Qt::black);
      painter_.drawText(QRectF(x + 9, y + 2, line_ * 12, line_), Qt::AlignLeft | Qt::AlignVCenter,
                        MeasuredName() + ": off the scale");
    }
    painter_.restore();
  }

  static QString TilesText() { return "one point per tile: its mean and SD"; }

  // What the diamond stands for: the region when one was measured.
  QString MeasuredName() const { return profile_.region ? "region" : "whole image"; }

  QString ImageText() const {
    return QString("%1: mean %2, SD %3")
        .arg(MeasuredName(), QString::fromStdString(FixedDecimal(profile_.overallMean, 2)),
             QString::fromStdString(FixedDecimal(profile_.overallDeviation, 5)));
  }

  // One line between the title and the frame, clear of any point: the tiles'
  // mark and the measured image's (or region's), each with its text.
  void PaintLegend() {
    const QFontMetricsF metrics(painter_.font());
    const QString tiles = TilesText(), image = ImageText();
    const double gap = line_ * 1.5;
    // Each entry is two line heights for its mark plus its text. The sum must match the advance of
    // x below, or the legend is no longer centred over the frame.
    const double width = 2 * line_ + metrics.horizontalAdvance(tiles) + gap + 2 * line_ +
                         metrics.horizontalAdvance(image);
    double x = frame_.center().x() - width / 2;
    const double y = area_.top() + line_ * 2.3;
    painter_.save();
    // The same width as the points of a map of up to 2000 tiles, but opaque.
    painter_.setPen(QPen(kTileColour, 5.2, Qt::SolidLine, Qt::RoundCap));
    painter_.drawPoint(QPointF(x + line_ * 0.7, y));
    painter_.setPen(Qt::black);
    painter_.drawText(QRectF(x + line_ * 1.6, y - line_ / 2, metrics.horizontalAdvance(tiles) + 4, line_),
                      Qt::AlignLeft | Qt::AlignVCenter, tiles);
    x += 2 * line_ + metrics.horizontalAdvance(tiles) + gap;
    PaintDiamond(QPointF(x + line_ * 0.7, y), 6);
    painter_.setPen(Qt::black);
    painter_.drawText(QRectF(x + line_ * 1.6, y - line_ / 2, metrics.horizontalAdvance(image) + 4, line_),
                      Qt::AlignLeft | Qt::AlignVCenter, image);
    painter_.restore();
  }

  QPainter& painter_;
  QRect area_;
  const TNoiseProfile& profile_;
  double line_ = 0;
  // Set by Paint when there are no tiles, otherwise by ChooseScales; the drawing of axes, points
  // and legend is laid out from it.
  QRectF frame_;
  std::vector<double> means_;
  std::vector<double> deviations_;
  // The scales' starting values are replaced by ChooseScales before X or Y is used; the message
  // path does not read them.
  double levelLow_ = 0;
  double levelHigh_ = 1;
  double levelStep_ = 1;
  double deviationTop_ = 1;
  double deviationStep_ = 0.1;
  bool imageOffScale_ = false;
};

}  // namespace

// The save and restore pair returns the caller's painter with its font, clip and render hints as
// they were.
void PaintLevelPlot(QPainter& painter, const QRect& area, const TNoiseProfile& profile) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setClipRect(area);
  TLevelPainter(painter, area, profile).Paint();
  painter.restore();
}

std::string SaveLevelPlot(const TNoiseProfile& profile, const std::string& path, int width, int height) {
  return SavePicture(path, width, height, "level plot", "Noise against level",
                     [&](QPainter& painter, const QRect& area) { PaintLevelPlot(painter, area, profile); });
}

}  // namespace mottlex
