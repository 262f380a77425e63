/*
 * Paints the power spectra of both directions on a logarithmic power axis against frequency. The
 * painter object fixes the frame, then ChooseScale finds the decades to show or reports that there
 * is nothing to draw, in which case a message fills the frame. The grid, curves, backgrounds,
 * peaks and legend follow, each placed through X and Y, which rely on the frame and the decades.
 * Peak labels are remembered as they are placed, so that later ones can avoid them.
 */
#include "SpectrumPlot.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <vector>

#include "output/FixedDecimal.h"
#include "PlotAxes.h"
#include "ProfilePlot.h"
#include "SavePicture.h"

namespace mottlex {
namespace {

const QColor kGridColour(0xE4, 0xE4, 0xE4);
// The power axis spans at most this many decades below the highest bin: an
// exact pattern leaves rounding residue some 30 decades down.
constexpr int kMostDecades = 10;

// Ties a direction's name and colour to its member of TNoiseSpectrum. With the pointer to member,
// one routine serves both directions: `Spectrum()->*direction.spectrum` picks the right half.
struct TDirection {
  QString name;
  QColor colour;
  const TDirectionSpectrum TNoiseSpectrum::*spectrum;
};

// The order matters: PaintLegend uses the index as its row, and the vertical direction's peak
// labels are placed first, so the horizontal ones give way to them.
const TDirection kDirections[] = {
    {"Tate (vertical)", QColor::fromRgb(kTateColour), &TNoiseSpectrum::vertical},
    {"Yoko (horizontal)", QColor::fromRgb(kYokoColour), &TNoiseSpectrum::horizontal},
};

// "10³", "10⁻²", "1".
QString PowerOfTen(int exponent) {
  if (exponent == 0) return "1";
  // Indexed by digit value, which works because each superscript is a single QChar. For -12 the
  // text grows from "10" through the raised minus to the raised 1 and 2.
  static const QString digits = QString::fromUtf8("⁰¹²³⁴⁵⁶⁷⁸⁹");
  QString text = "10";
  if (exponent < 0) text += QString::fromUtf8("⁻");
  for (QChar c : QString::number(std::abs(exponent))) text += digits[c.digitValue()];
  return text;
}

// "8.00 px (0.34 mm)" or "8.00 px".
QString PeriodLabel(const TDirectionSpectrum& spectrum, const TSpectrumPeak& peak) {
  QString label = QString::fromStdString(FixedDecimal(peak.PeriodPixels(), 2)) + " px";
  // Without a physical scale there is no value in millimetres, and the label ends after the
  // pixels.
  if (const std::optional<double> millimetres = spectrum.Millimetres(peak.PeriodPixels())) {
    label += " (" + QString::fromStdString(FixedDecimal(*millimetres, 2)) + " mm)";
  }
  return label;
}

class TSpectrumPainter {
 public:
  TSpectrumPainter(QPainter& painter, const QRect& area, const TNoiseProfile& profile)
      : painter_(painter), area_(area), profile_(profile) {
    line_ = UsePlotFont(painter_, area);
  }

  void Paint() {
    painter_.fillRect(area_, Qt::white);
    PaintTitle();
    const QFontMetricsF metrics(painter_.font());
    // The left margin is measured with the label for 10 to the power -10 rather than the labels
    // actually drawn, so the frame can be fixed before the scale is known and also serves the
    // message.
    frame_ = QRectF(QPointF(area_.left() + line_ * 1.6 + metrics.horizontalAdvance(PowerOfTen(-10)) + 8,
                            area_.top() + line_ * 2.2),
                    QPointF(area_.right() - std::max(12.0, line_), area_.bottom() - line_ * 2.6));
    // The routines after this point dereference Spectrum() unchecked and divide by the decade
    // span, so they may run only once the scale has been chosen.
    if (!ChooseScale()) {
      PaintFrameAndTitles();
      PaintMessage();
      return;
    }
    PaintGrid();
    PaintFrameAndTitles();
    // Separate passes, so that no direction's curve covers the other's background line, peak marks
    // or labels.
    for (const TDirection& direction : kDirections) PaintCurve(direction);
    for (const TDirection& direction : kDirections) PaintBackground(direction);
    for (const TDirection& direction : kDirections) PaintPeaks(direction);
    PaintLegend();
  }

 private:
  // Null unless the image was measured and a spectrum came with it; callers that run before the
  // scale is chosen test for that.
  const TNoiseSpectrum* Spectrum() const {
    return profile_.measured && profile_.spectrum ? &*profile_.spectrum : nullptr;
  }

  void PaintTitle() {
    QFont bold = painter_.font();
    bold.setBold(true);
    painter_.save();
    painter_.setFont(bold);
    const QFontMetricsF metrics(bold);
    const QString head = profile_.imagePath.empty() ? "Noise power spectrum" : "Noise power spectrum of ";
    const QString file = PlotFileName(profile_.imagePath);
    // Only the file name is shortened, to what the heading and a line of space at each side leave;
    // it is never given less than one line of width.
    const double room = area_.width() - 2 * line_ - metrics.horizontalAdvance(head);
    const QRectF band(area_.left(), area_.top() + line_ * 0.4, area_.width(), line_ * 1.4);
    painter_.setPen(Qt::black);
    painter_.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter,
                      head + metrics.elidedText(file, Qt::ElideMiddle, std::max(room, line_)));
    painter_.restore();
  }

  // The decades the power axis spans; false when there is nothing to draw.
  bool ChooseScale() {
    const TNoiseSpectrum* spectrum = Spectrum();
    if (spectrum == nullptr) return false;
    double highest = 0, lowest = INFINITY;
    for (const TDirection& direction : kDirections) {
      const std::vector<double>& power = (spectrum->*direction.spectrum).power;
      // Bin 0 is left out, as it is in the curves, so its power cannot stretch the axis.
      for (std::size_t k = 1; k < power.size(); ++k) {
        // Zero power has no logarithm, so it counts for neither limit; Y puts it on the bottom
        // edge instead.
        if (power[k] > 0) highest = std::max(highest, power[k]), lowest = std::min(lowest, power[k]);
      }
    }
    // Holds when no bin had positive power or when the highest is infinite; either way there is no
    // axis to draw.
    if (!(highest > 0) || !std::isfinite(highest)) return false;
    // The first power of ten at or above the highest bin, and one more if that leaves less than a
    // factor of 1.5. A highest power of 400 gives 1000, which is enough for 600; 800 would need
    // 1200, so the axis goes up to 10000.
    topDecade_ = static_cast<int>(std::ceil(std::log10(highest)));
    if (std::pow(10.0, topDecade_) < highest * 1.5) ++topDecade_;  // room for the labels above the peaks
    // With a highest power of 400, a lowest of 0.03 gives decade -2. Residue at 1e-28 is cut off
    // at 400 x 1e-10 = 4e-8, which gives decade -8. As both ends are rounded outwards, the axis
    // itself can span slightly more than kMostDecades.
    bottomDecade_ = static_cast<int>(std::floor(std::log10(std::max(lowest, highest * std::pow(10.0, -kMostDecades)))));
    // Keeps at least one decade between the ends, since Y and the grid divide by their difference.
    bottomDecade_ = std::min(bottomDecade_, topDecade_ - 1);
    return true;
  }

  // The right edge is 0.5 cycles per pixel, the highest frequency that samples one pixel apart can
  // represent.
  double X(double frequency) const { return frame_.left() + frequency / 0.5 * frame_.width(); }
  double Y(double power) const {
    // Power that is zero or below the axis lands on the bottom edge rather than at minus infinity.
    // With decades -2 to 3 and a frame 400 high, a power of 10 is decade 1 and sits 3 / 5 x 400 =
    // 240 above the bottom.
    const double decade = power > 0 ? std::log10(power) : bottomDecade_;
    const double clamped = std::clamp(decade, double(bottomDecade_), double(topDecade_));
    return frame_.bottom() - (clamped - bottomDecade_) / (topDecade_ - bottomDecade_) * frame_.height();
  }

  void PaintGrid() {
    const QFontMetricsF metrics(painter_.font());
    const int decades = topDecade_ - bottomDecade_;
    // Labels need about 1.5 lines each. With 12 decades, a line of 16 and a frame 100 high, 288 /
    // 100 rounds up to 3, so every third decade is labelled, counted from the bottom; the grid
    // lines are all drawn.
    const int labelEvery = std::max(1, static_cast<int>(std::ceil(decades * line_ * 1.5 / frame_.height())));
    painter_.save();
    for (int d = bottomDecade_; d <= topDecade_; ++d) {
      const double y = frame_.bottom() - double(d - bottomDecade_) / decades * frame_.height();
      painter_.setPen(QPen(kGridColour, 1));
      painter_.drawLine(QPointF(frame_.left(), y), QPointF(frame_.right(), y));
      if ((d - bottomDecade_) % labelEvery != 0) continue;
      painter_.setPen(Qt::black);
      painter_.drawLine(QPointF(frame_.left() - 4, y), QPointF(frame_.left(), y));
      painter_.drawText(QRectF(area_.left(), y - line_, frame_.left() - 7 - area_.left(), 2 * line_),
                        Qt::AlignRight | Qt::AlignVCenter, PowerOfTen(d));
    }
    // Eleven lines from 0 to 0.5 in steps of 0.05. The even ones fall on whole tenths and get a
    // longer tick and a label, which one decimal shows exactly.
    for (int i = 0; i <= 10; ++i) {
      const double frequency = i * 0.05;
      const double x = X(frequency);
      painter_.setPen(QPen(kGridColour, 1));
      painter_.drawLine(QPointF(x, frame_.top()), QPointF(x, frame_.bottom()));
      painter_.setPen(Qt::black);
      painter_.drawLine(QPointF(x, frame_.bottom()), QPointF(x, frame_.bottom() + (i % 2 == 0 ? 4 : 2)));
      if (i % 2 != 0) continue;
      const QString label = QString::number(frequency, 'f', 1);
      const double width = metrics.horizontalAdvance(label) + 8;
      painter_.drawText(QRectF(x - width / 2, frame_.bottom() + 5, width, line_), Qt::AlignCenter, label);
    }
    painter_.restore();
  }

  void PaintFrameAndTitles() {
    PaintFrameAndAxisTitles(painter_, area_, frame_, line_, "frequency (cycles per pixel)",
                            QString::fromUtf8("power P(k) (sample units²)"));
  }


  void PaintMessage() {
    QString message;
    // Paint comes here only after ChooseScale has refused, so a spectrum that exists at this point
    // had no power that could be scaled.
    if (Spectrum() != nullptr) {
      message = "No variation in either direction: the spectra are zero.";
    } else if (profile_.measured) {
      message = "No spectrum was computed for this run.";
    } else {
      message = QString::fromStdString(profile_.message);
    }
    if (message.isEmpty()) message = "No image measured yet.";
    painter_.save();
    painter_.setPen(Qt::black);
    painter_.drawText(frame_.adjusted(line_, line_, -line_, -line_), Qt::AlignCenter | Qt::TextWordWrap, message);
    painter_.restore();
  }

  void PaintCurve(const TDirection& direction) {
    const TDirectionSpectrum& spectrum = Spectrum()->*direction.spectrum;
    // Starts at bin 1, the same bins from which ChooseScale took the range.
    PaintLine(spectrum, spectrum.power, 1, QPen(direction.colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }

  // The continuum the peaks are measured against: a thin dashed line in a
  // dark shade of the direction's colour, over its curve where they meet
  // and under its peaks; from bin 2, the first that can be a peak (bin 1's
  // background is reached from one side only).
  void PaintBackground(const TDirection& direction) {
    const TDirectionSpectrum& spectrum = Spectrum()->*direction.spectrum;
    PaintLine(spectrum, spectrum.background, 2, BackgroundPen(direction));
  }

  // `values` (one per bin) from bin `first` on, within the frame.
  void PaintLine(const TDirectionSpectrum& spectrum, const std::vector<double>& values, std::size_t first,
                 const QPen& pen) {
    QPolygonF points;
    // When there are no values from `first` on, the polyline stays empty and nothing is painted.
    for (std::size_t k = first; k < values.size(); ++k) {
      points << QPointF(X(spectrum.FrequencyOf(static_cast<int>(k))), Y(values[k]));
    }
    painter_.save();
    // Narrows the area's clip to the frame for this line only; the restore below widens it again.
    painter_.setClipRect(frame_, Qt::IntersectClip);
    painter_.setPen(pen);
    painter_.drawPolyline(points);
    painter_.restore();
  }

  // Shared by the background lines and their legend sample. The dash pattern counts in pen widths,
  // here 1, so dashes are 4 long with gaps of 3; flat caps keep the dashes from growing into the
  // gaps.
  static QPen BackgroundPen(const TDirection& direction) {
    QPen pen(direction.colour.darker(160), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setDashPattern({4, 3});
    return pen;
  }

  // A triangle above each peak's strongest bin and its period above that;
  // a label that would cover an earlier one moves up.
  void PaintPeaks(const TDirection& direction) {
    const TDirectionSpectrum& spectrum = Spectrum()->*direction.spectrum;
    const QFontMetricsF metrics(painter_.font());
    painter_.save();
    for (const TSpectrumPeak& peak : spectrum.peaks) {
      // The peak's bin indexes the power directly, so it has to belong to this same spectrum.
      const QPointF at(X(spectrum.FrequencyOf(peak.bin)), Y(spectrum.power[peak.bin]));
      const double size = line_ * 0.35;
      QPolygonF triangle;
      // The triangle points down, its tip 3 pixels above the curve; it is 0.7 lines wide and high.
      triangle << QPointF(at.x(), at.y() - 3) << QPointF(at.x() - size, at.y() - 3 - 2 * size)
               << QPointF(at.x() + size, at.y() - 3 - 2 * size);
      painter_.setPen(Qt::NoPen);
      painter_.setBrush(direction.colour);
      painter_.drawPolygon(triangle);
      const QString label = PeriodLabel(spectrum, peak);
      const double width = metrics.horizontalAdvance(label) + 6;
      // Centred over the peak, with its lower edge 2 pixels above the triangle.
      QRectF box(at.x() - width / 2, at.y() - 5 - 2 * size - line_, width, line_);
      // Shifts the label sideways to stay 2 pixels inside the frame, so near an edge it is no
      // longer centred over its peak.
      box.moveLeft(std::clamp(box.left(), frame_.left() + 2, frame_.right() - 2 - width));
      // At most six moves of one line each. A label that still overlaps after that stays where it
      // is, which also bounds the work when many peaks crowd together.
      for (int tries = 0; tries < 6 && Overlaps(box); ++tries) box.translate(0, -line_);
      // Comes after the moves, because they may have pushed the label above the frame; pulled back
      // down, it can cover an earlier one.
      box.moveTop(std::max(box.top(), frame_.top() + 2));
      // Stored in its final position, so that later peaks of both directions test against where it
      // really is.
      labels_.push_back(box);
      painter_.fillRect(box, QColor(255, 255, 255, 220));
      painter_.setPen(direction.colour);
      painter_.drawText(box, Qt::AlignCenter, label);
    }
    painter_.restore();
  }

  bool Overlaps(const QRectF& box) const {
    return std::any_of(labels_.begin(), labels_.end(), [&](const QRectF& placed) { return placed.intersects(box); });
  }

  QString LegendText(const TDirection& direction) const {
    const TDirectionSpectrum& spectrum = Spectrum()->*direction.spectrum;
    QString text = direction.name + ", L = " + QString::number(spectrum.segmentLength);
    if (spectrum.peaks.empty()) text += ", no periodic component";
    return text;
  }

  // One row per direction, then the backgrounds' dashed line.
  void PaintLegend() {
    const QFontMetricsF metrics(painter_.font());
    const double sample = line_ * 2;
    const QString backgroundText = "dashed: the background the peaks stand on";
    double textWidth = metrics.horizontalAdvance(backgroundText);
    for (const TDirection& direction : kDirections) {
      textWidth = std::max(textWidth, metrics.horizontalAdvance(LegendText(direction)));
    }
    // Three rows and 0.3 lines of padding above and below. The width covers the line sample, the
    // widest text and the space around them.
    const QSizeF size(sample + textWidth + line_ * 1.2, line_ * 3.6);
    // The place is fixed at the bottom right and does not depend on the curves; being painted
    // last, the nearly opaque box lies over whatever is there.
    const QRectF box(frame_.right() - 8 - size.width(), frame_.bottom() - 8 - size.height(), size.width(),
                     size.height());
    painter_.save();
    painter_.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
    painter_.setBrush(QColor(255, 255, 255, 235));
    painter_.drawRect(box);
    // Rows 0 and 1 are the entries of kDirections; row 2 explains the dashed line.
    for (int row = 0; row < 3; ++row) {
      const QPointF start(box.left() + line_ * 0.4, box.top() + line_ * (0.8 + row));
      const QRectF text(box.left() + line_ * 0.8 + sample, box.top() + line_ * (0.3 + row), textWidth + line_, line_);
      if (row < 2) {
        painter_.setPen(QPen(kDirections[row].colour, 2));
        painter_.drawLine(start, start + QPointF(sample, 0));
      } else {
        // The two backgrounds differ only in shade, so they share one sample: its left half shows
        // the vertical direction's pen and its right half the horizontal one's.
        for (int half = 0; half < 2; ++half) {
          painter_.setPen(BackgroundPen(kDirections[half]));
          const QPointF from = start + QPointF(half * sample / 2, 0);
          painter_.drawLine(from, from + QPointF(sample / 2, 0));
        }
      }
      painter_.setPen(Qt::black);
      painter_.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row < 2 ? LegendText(kDirections[row]) : backgroundText);
    }
    painter_.restore();
  }

  QPainter& painter_;
  QRect area_;
  // A reference, so the profile must outlive the painter object, which PaintSpectrumPlot uses up
  // in one statement.
  const TNoiseProfile& profile_;
  double line_ = 0;
  QRectF frame_;
  int topDecade_ = 1;
  int bottomDecade_ = 0;
  // Boxes of the peak labels placed so far, in both directions. It is never cleared, so an object
  // serves for one painting only.
  std::vector<QRectF> labels_;
};

}  // namespace

// Replaces the caller's clip with the area while painting; the painter's whole state is back as it
// was on return.
void PaintSpectrumPlot(QPainter& painter, const QRect& area, const TNoiseProfile& profile) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setClipRect(area);
  TSpectrumPainter(painter, area, profile).Paint();
  painter.restore();
}

// The lambda may hold the profile by reference because SavePicture runs it before returning.
std::string SaveSpectrumPlot(const TNoiseProfile& profile, const std::string& path, int width, int height) {
  return SavePicture(path, width, height, "plot", "Noise power spectrum",
                     [&profile](QPainter& painter, const QRect& area) { PaintSpectrumPlot(painter, area, profile); });
}

}  // namespace mottlex
