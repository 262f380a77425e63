#include "ProfilePlot.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "output/FixedDecimal.h"
#include "output/ProfileTable.h"
#include "PlotFile.h"

namespace mottlex {
namespace {

const QColor kGridColour(0xE4, 0xE4, 0xE4);
const QColor kReferenceColour(0x70, 0x70, 0x70);
const QString kReferenceText = "R = 1: no grain, pixels independent";

struct TDirection {
  QString name;
  QColor colour;
  bool squareMarks;  // Tate round, Yoko square: told apart without colour too
  const TLagStatistic TProfileLag::*statistic;
  const std::optional<TGrainLength> TNoiseProfile::*grain;
};

const TDirection& Tate() {
  static const TDirection tate{"Tate (vertical)", QColor::fromRgb(kTateColour), false, &TProfileLag::vertical,
                               &TNoiseProfile::grainVertical};
  return tate;
}

const TDirection& Yoko() {
  static const TDirection yoko{"Yoko (horizontal)", QColor::fromRgb(kYokoColour), true, &TProfileLag::horizontal,
                               &TNoiseProfile::grainHorizontal};
  return yoko;
}

// A step of 1, 2 (or 2.5) or 5 times a power of ten that gives at most
// `maxTicks` steps over `range`.
double NiceStep(double range, int maxTicks, bool integral) {
  const double rough = range / std::max(1, maxTicks);
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 2.5, 5.0}) {
    const double step = factor * magnitude;
    if (integral && (step < 1 || std::floor(step) != step)) continue;
    if (step >= rough) return step;
  }
  return 10 * magnitude;
}

QString Decimal(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString FileNameOf(const std::string& path) {
  return QString::fromStdString(std::filesystem::path(path).filename().string());
}

// Paints one plot into one rectangle: the title, the frame with its axes,
// and either the curves or the message that replaces them.
class TPlotPainter {
 public:
  TPlotPainter(QPainter& painter, const QRect& area, const TNoiseProfile& profile)
      : painter_(painter), area_(area), profile_(profile) {
    QFont font = painter_.font();
    font.setPixelSize(std::clamp(std::min(area.width() / 52, area.height() / 30), 11, 14));
    font.setBold(false);
    painter_.setFont(font);
    line_ = QFontMetricsF(font).height();
  }

  void Paint() {
    painter_.fillRect(area_, Qt::white);
    PaintTitle();
    if (!HasCurves()) {
      frame_ = FrameWithout(line_ * 1.5, line_ * 2.6);
      PaintFrameAndTitles();
      PaintMessage();
      return;
    }
    ChooseScales();
    PaintGrid();
    PaintFrameAndTitles();
    PaintReferenceLine();
    for (const TDirection* direction : {&Tate(), &Yoko()}) PaintGrainMark(*direction);
    for (const TDirection* direction : {&Tate(), &Yoko()}) PaintCurve(*direction);
    PaintLegend();
  }

 private:
  bool HasCurves() const { return profile_.measured && !profile_.noNoise && !profile_.lags.empty(); }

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
    QString tail;
    if (profile_.measured) tail = ", SD = " + QString::fromStdString(FixedDecimal(profile_.overallDeviation, 5));
    const QString head = profile_.imagePath.empty() ? "Noise profile" : "Noise profile of ";
    const double room = area_.width() - 2 * line_ - metrics.horizontalAdvance(head + tail);
    const QString name = metrics.elidedText(FileNameOf(profile_.imagePath), Qt::ElideMiddle, std::max(room, line_));
    const QRectF band(area_.left(), area_.top() + line_ * 0.4, area_.width(), line_ * 1.4);
    painter_.setPen(Qt::black);
    painter_.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, head + name + tail);
    painter_.restore();
  }

  void ChooseScales() {
    double highest = 0;
    for (const TProfileLag& lag : profile_.lags) {
      highest = std::max({highest, lag.vertical.ratio, lag.horizontal.ratio});
    }
    if (!std::isfinite(highest)) highest = 1;
    const QFontMetricsF metrics(painter_.font());
    frame_ = FrameWithout(line_ * 1.6 + metrics.horizontalAdvance("0.00") + 8, line_ * 2.6);
    const double wantedTop = std::max(1.1, highest * 1.04);
    ratioStep_ = NiceStep(wantedTop, std::max(2, static_cast<int>(frame_.height() / (line_ * 2))), false);
    ratioTop_ = std::ceil(wantedTop / ratioStep_ - 1e-9) * ratioStep_;
    lastLag_ = static_cast<double>(profile_.lags.size());
    lagStep_ = NiceStep(lastLag_, std::max(2, static_cast<int>(frame_.width() / (line_ * 4))), true);
  }

  double X(double lag) const { return frame_.left() + lag / lastLag_ * frame_.width(); }
  double Y(double ratio) const { return frame_.bottom() - ratio / ratioTop_ * frame_.height(); }

  int RatioDecimals() const { return ratioStep_ < 0.1 - 1e-12 ? 2 : (ratioStep_ < 1 ? 1 : 0); }

  void PaintGrid() {
    const QFontMetricsF metrics(painter_.font());
    painter_.save();
    for (int i = 0; i * ratioStep_ <= ratioTop_ + 1e-9; ++i) {
      const double y = Y(i * ratioStep_);
      painter_.setPen(QPen(kGridColour, 1));
      painter_.drawLine(QPointF(frame_.left(), y), QPointF(frame_.right(), y));
      painter_.setPen(Qt::black);
      painter_.drawLine(QPointF(frame_.left() - 4, y), QPointF(frame_.left(), y));
      const QString label = Decimal(i * ratioStep_, RatioDecimals());
      painter_.drawText(QRectF(area_.left(), y - line_, frame_.left() - 7 - area_.left(), 2 * line_),
                        Qt::AlignRight | Qt::AlignVCenter, label);
    }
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
    painter_.save();
    painter_.setPen(QPen(Qt::black, 1));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(frame_);
    const QRectF lagTitle(frame_.left(), frame_.bottom() + line_ * 1.3, frame_.width(), line_ * 1.2);
    painter_.drawText(lagTitle, Qt::AlignCenter, "lag j (pixels)");
    painter_.translate(area_.left() + line_ * 0.2, frame_.center().y());
    painter_.rotate(-90);
    painter_.drawText(QRectF(-frame_.height() / 2, 0, frame_.height(), line_ * 1.2), Qt::AlignCenter,
                      "ratio Rj = SDj / SD");
    painter_.restore();
  }

  void PaintMessage() {
    QString message = QString::fromStdString(profile_.message);
    if (profile_.measured && profile_.noNoise && message.isEmpty()) message = "This image has no noise.";
    if (message.isEmpty()) message = "No image measured yet.";
    painter_.save();
    painter_.setPen(Qt::black);
    painter_.drawText(frame_.adjusted(line_, line_, -line_, -line_), Qt::AlignCenter | Qt::TextWordWrap, message);
    painter_.restore();
  }

  void PaintReferenceLine() {
    painter_.save();
    painter_.setPen(QPen(kReferenceColour, 1.2, Qt::DashLine));
    painter_.drawLine(QPointF(frame_.left(), Y(1)), QPointF(frame_.right(), Y(1)));
    painter_.restore();
  }

  // A dashed line at the direction's grain length, labelled at the top: Tate
  // on the first line, Yoko on the second, so that close marks stay legible.
  void PaintGrainMark(const TDirection& direction) {
    const std::optional<TGrainLength>& grain = profile_.*direction.grain;
    if (!grain || !grain->reached || grain->pixels > lastLag_) return;
    const double x = X(grain->pixels);
    painter_.save();
    painter_.setPen(QPen(direction.colour, 1.5, Qt::DashLine));
    painter_.drawLine(QPointF(x, frame_.top()), QPointF(x, frame_.bottom()));
    const QString label = Decimal(grain->pixels, 2) + " px";
    const double width = QFontMetricsF(painter_.font()).horizontalAdvance(label) + 6;
    const double row = &direction == &Tate() ? 0 : 1;
    const bool fitsRight = x + 3 + width <= frame_.right();
    const QRectF box(fitsRight ? x + 3 : x - 3 - width, frame_.top() + 2 + row * line_, width, line_);
    painter_.fillRect(box, QColor(255, 255, 255, 220));
    painter_.setPen(direction.colour);
    painter_.drawText(box, Qt::AlignCenter, label);
    painter_.restore();
  }

  std::vector<QPointF> PointsOf(const TDirection& direction) const {
    std::vector<QPointF> points;
    for (const TProfileLag& lag : profile_.lags) {
      const double ratio = (lag.*direction.statistic).ratio;
      if (std::isfinite(ratio)) points.emplace_back(X(lag.lag), Y(ratio));
    }
    return points;
  }

  double MarkRadius() const {
    const double spacing = frame_.width() / lastLag_;
    return spacing >= 7 ? 3 : (spacing >= 4 ? 2 : 0);
  }

  void PaintMark(const QPointF& at, const TDirection& direction, double radius) {
    if (direction.squareMarks) {
      painter_.drawRect(QRectF(at.x() - radius, at.y() - radius, 2 * radius, 2 * radius));
    } else {
      painter_.drawEllipse(at, radius, radius);
    }
  }

  void PaintCurve(const TDirection& direction) {
    const std::vector<QPointF> points = PointsOf(direction);
    painter_.save();
    painter_.setClipRect(frame_, Qt::IntersectClip);
    painter_.setPen(QPen(direction.colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter_.drawPolyline(points.data(), static_cast<int>(points.size()));
    const double radius = MarkRadius();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(direction.colour);
    if (radius > 0) {
      for (const QPointF& point : points) PaintMark(point, direction, radius);
    }
    painter_.restore();
  }

  // The legend goes to the first corner of the frame that no curve crosses.
  QRectF LegendBox(const QSizeF& size) const {
    const double margin = 8;
    const QRectF inner = frame_.adjusted(margin, margin + 2 * line_, -margin, -margin);
    const QRectF candidates[] = {
        QRectF(inner.right() - size.width(), inner.bottom() - size.height(), size.width(), size.height()),
        QRectF(inner.right() - size.width(), inner.center().y() - size.height() / 2, size.width(), size.height()),
        QRectF(inner.left(), inner.top(), size.width(), size.height()),
        QRectF(inner.left(), inner.bottom() - size.height(), size.width(), size.height()),
    };
    std::vector<QPointF> curves = PointsOf(Tate());
    const std::vector<QPointF> yoko = PointsOf(Yoko());
    curves.insert(curves.end(), yoko.begin(), yoko.end());
    for (const QRectF& candidate : candidates) {
      const bool free = std::none_of(curves.begin(), curves.end(), [&](const QPointF& point) {
        return candidate.adjusted(-4, -4, 4, 4).contains(point);
      });
      if (free) return candidate;
    }
    return candidates[0];
  }

  // One row per direction, then the reference line: the curves hover around
  // it, so its name goes here rather than onto the line.
  void PaintLegend() {
    const QFontMetricsF metrics(painter_.font());
    const double sample = line_ * 2;
    double textWidth = metrics.horizontalAdvance(kReferenceText);
    for (const TDirection* direction : {&Tate(), &Yoko()}) {
      textWidth = std::max(textWidth, metrics.horizontalAdvance(LegendText(*direction)));
    }
    const QRectF box = LegendBox(QSizeF(sample + textWidth + line_ * 1.2, line_ * 3.6));
    painter_.save();
    painter_.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
    painter_.setBrush(QColor(255, 255, 255, 235));
    painter_.drawRect(box);
    const QPointF sampleStart(box.left() + line_ * 0.4, box.top() + line_ * 0.8);
    const QRectF text(box.left() + line_ * 0.8 + sample, box.top() + line_ * 0.3, textWidth + line_, line_);
    for (const TDirection* direction : {&Tate(), &Yoko()}) {
      const double row = direction == &Tate() ? 0 : 1;
      const QPointF start = sampleStart + QPointF(0, row * line_);
      painter_.setPen(QPen(direction->colour, 2));
      painter_.drawLine(start, start + QPointF(sample, 0));
      painter_.setPen(Qt::NoPen);
      painter_.setBrush(direction->colour);
      PaintMark(start + QPointF(sample / 2, 0), *direction, 3);
      painter_.setPen(Qt::black);
      painter_.drawText(text.translated(0, row * line_), Qt::AlignLeft | Qt::AlignVCenter, LegendText(*direction));
    }
    const QPointF start = sampleStart + QPointF(0, 2 * line_);
    painter_.setPen(QPen(kReferenceColour, 1.2, Qt::DashLine));
    painter_.drawLine(start, start + QPointF(sample, 0));
    painter_.setPen(Qt::black);
    painter_.drawText(text.translated(0, 2 * line_), Qt::AlignLeft | Qt::AlignVCenter, kReferenceText);
    painter_.restore();
  }

  QString LegendText(const TDirection& direction) const {
    if (!(profile_.*direction.grain)) return direction.name;
    const bool vertical = &direction == &Tate();
    return direction.name + ", grain " + QString::fromStdString(GrainLengthText(profile_, vertical));
  }

  QPainter& painter_;
  QRect area_;
  const TNoiseProfile& profile_;
  double line_ = 0;
  QRectF frame_;
  double ratioTop_ = 1.1;
  double ratioStep_ = 0.1;
  double lastLag_ = 1;
  double lagStep_ = 1;
};

}  // namespace

void PaintProfilePlot(QPainter& painter, const QRect& area, const TNoiseProfile& profile) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setClipRect(area);
  TPlotPainter(painter, area, profile).Paint();
  painter.restore();
}

std::string SaveProfilePlot(const TNoiseProfile& profile, const std::string& path, int width, int height) {
  return SavePlotFile(path, width, height, "Noise profile",
                      [&profile](QPainter& painter, const QRect& area) { PaintProfilePlot(painter, area, profile); });
}

}  // namespace mottlex
