/*
 * Gives the plots a common look: a font sized to the area, a frame with axis titles, and round
 * axis steps with matching label decimals. The line height that UsePlotFont returns is the unit
 * PaintFrameAndAxisTitles spaces its titles by.
 */
#include "PlotAxes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>

namespace mottlex {

double UsePlotFont(QPainter& painter, const QRect& area) {
  QFont font = painter.font();
  // An area of 800 x 500 gives min(15, 16), held to 14 pixels; 400 x 300 gives 7, raised to 11.
  font.setPixelSize(std::clamp(std::min(area.width() / 52, area.height() / 30), 11, 14));
  font.setBold(false);
  painter.setFont(font);
  return QFontMetricsF(font).height();
}

QString PlotFileName(const std::string& path) {
  return QString::fromStdString(std::filesystem::path(path).filename().string());
}

void PaintFrameAndAxisTitles(QPainter& painter, const QRect& area, const QRectF& frame, double line,
                             const QString& horizontal, const QString& vertical) {
  painter.save();
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(frame);
  painter.drawText(QRectF(frame.left(), frame.bottom() + line * 1.3, frame.width(), line * 1.2), Qt::AlignCenter,
                   horizontal);
  // After the turn by -90 degrees the text reads upwards and its x axis runs along the frame's
  // height, so a box from minus half the height is centred on the frame.
  painter.translate(area.left() + line * 0.2, frame.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-frame.height() / 2, 0, frame.height(), line * 1.2), Qt::AlignCenter, vertical);
  painter.restore();
}

double NiceStep(double range, int maxTicks, bool integral) {
  const double rough = range / std::max(1, maxTicks);
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 2.5, 5.0}) {
    const double step = factor * magnitude;
    // Skips 2.5 when whole steps are wanted: a rough step of 2.2 then gives 5.
    if (integral && (step < 1 || std::floor(step) != step)) continue;
    if (step >= rough) return step;
  }
  // Reached when the rough step is over 5 times its power of ten, such as 7, which gives 10.
  return 10 * magnitude;
}

int DecimalsForStep(double step) {
  // The fewest decimals that write the step exactly: 2.5 needs one, 25 none.
  constexpr int kMostDecimals = 6;
  for (int decimals = 0; decimals < kMostDecimals; ++decimals) {
    const double scaled = step * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled)) return decimals;
  }
  return kMostDecimals;
}

}  // namespace mottlex
