// What the plots share: their font, their titles' file names, their frame
// and axis titles, the steps of their axes.
#pragma once

#include <QString>

#include <string>

class QPainter;
class QRect;
class QRectF;

namespace mottlex {

// Sets the plots' font on `painter`, sized to `area`; returns its line height.
double UsePlotFont(QPainter& painter, const QRect& area);

// The file name of `path`, as a plot's title names the image.
QString PlotFileName(const std::string& path);

// The frame, the horizontal axis's title under it and the vertical axis's
// title turned along the left edge of `area`.
void PaintFrameAndAxisTitles(QPainter& painter, const QRect& area, const QRectF& frame, double line,
                             const QString& horizontal, const QString& vertical);

// A step of 1, 2 (or 2.5) or 5 times a power of ten that gives at most
// `maxTicks` steps over `range` (> 0); whole steps only when `integral`.
double NiceStep(double range, int maxTicks, bool integral);

// The decimals a label needs at this step: enough to write every multiple
// of the step exactly (0 for whole steps, 1 for 2.5).
int DecimalsForStep(double step);

}  // namespace mottlex
