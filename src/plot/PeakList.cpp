/*
 * Turns the periodic components of both spectra into text lines and paints them in a strip under
 * the spectrum plot. PaintSpectrumWithPeaks asks PeakListLines for the text first, because the
 * number of lines decides how much height the plot keeps.
 */
#include "PeakList.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRect>

#include <algorithm>

#include "output/SpectrumTable.h"
#include "SpectrumPlot.h"

namespace mottlex {

std::vector<std::string> PeakListLines(const TNoiseProfile& profile) {
  std::vector<std::string> lines;
  if (!profile.measured || !profile.spectrum) return lines;
  // The entries refer to the profile's own spectra rather than copying them, and their order puts
  // Tate first in the list.
  const struct {
    const char* label;
    const TDirectionSpectrum& spectrum;
  } directions[] = {{"Tate", profile.spectrum->vertical}, {"Yoko", profile.spectrum->horizontal}};
  for (const auto& direction : directions) {
    for (const std::string& line : PeakLines(direction.spectrum)) {
      lines.push_back(std::string(direction.label) + ": " + line);
    }
    const std::string longPeriods = LongPeriodText(direction.spectrum);
    if (!longPeriods.empty()) lines.push_back(std::string(direction.label) + ": " + longPeriods);
  }
  return lines;
}

void PaintSpectrumWithPeaks(QPainter& painter, const QRect& area, const TNoiseProfile& profile) {
  const std::vector<std::string> lines = PeakListLines(profile);
  // With nothing to list, the plot gets the whole area.
  if (lines.empty()) return PaintSpectrumPlot(painter, area, profile);
  const double line = QFontMetricsF(painter.font()).height();
  // Lines that fit in two fifths of the height, but at least one: a height of 500 with lines of 16
  // gives 12.
  const int room = std::max(1, static_cast<int>(area.height() * 2 / 5 / line));
  // When the lines do not all fit, the last row is given to the note. With room for 12 and 15
  // lines, 11 are shown and the note counts 4 more.
  const int shown = static_cast<int>(lines.size()) <= room ? static_cast<int>(lines.size()) : room - 1;
  const int listHeight = static_cast<int>((std::min<int>(lines.size(), room) + 0.5) * line);
  const QRect plot(area.left(), area.top(), area.width(), area.height() - listHeight);
  // QRect::bottom() is the last row inside the rectangle, so the list starts one row below it.
  const QRect list(area.left(), plot.bottom() + 1, area.width(), listHeight);
  PaintSpectrumPlot(painter, plot, profile);
  painter.save();
  painter.fillRect(list, Qt::white);
  painter.setPen(Qt::black);
  const QFontMetricsF metrics(painter.font());
  for (int i = 0; i < std::min<int>(lines.size(), room); ++i) {
    const QString text = i < shown ? QString::fromStdString(lines[i])
                                   : QString("\u2026 and %1 more: enlarge the window to see them")
                                         .arg(lines.size() - shown);
    const QRectF box(list.left() + line / 2, list.top() + i * line, list.width() - line, line);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, box.width()));
  }
  painter.restore();
}

}  // namespace mottlex
