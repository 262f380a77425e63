// A plot as a file: PNG through an image, SVG through Qt's SVG generator,
// painted by the same routine that paints it into a window.
#pragma once

#include <functional>
#include <string>

class QPainter;
class QRect;
class QString;

namespace mottlex {

using TPaintPlot = std::function<void(QPainter& painter, const QRect& area)>;

// Writes what `paint` draws to `path`: PNG or SVG by the file's ending (.png,
// .svg), `width` x `height` pixels, the SVG titled `title`. Needs no display.
// Returns an empty string, or what went wrong, naming the file.
std::string SavePlotFile(const std::string& path, int width, int height, const QString& title,
                         const TPaintPlot& paint);

}  // namespace mottlex
