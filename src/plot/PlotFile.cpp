/*
 * Checks the name, the size and the Qt application, then paints into a PNG or SVG behind a
 * QSaveFile. The target is replaced only by the commit at the end, so a failure before it leaves
 * an existing file as it was.
 */
#include "PlotFile.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include "PlotApplication.h"

namespace mottlex {
namespace {

// Larger pictures are refused before any allocation (a PNG of this side
// takes 256 MiB at most).
constexpr int kMaxPlotSide = 8192;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool WritePng(const TPaintPlot& paint, QSaveFile& file, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels, so whatever `paint` leaves untouched needs this fill.
  image.fill(Qt::white);
  QPainter painter(&image);
  paint(painter, image.rect());
  // Painting must be finished before the image is encoded.
  painter.end();
  return image.save(&file, "PNG");
}

bool WriteSvg(const TPaintPlot& paint, const QString& title, QSaveFile& file, int width, int height) {
  QSvgGenerator generator;
  generator.setOutputDevice(&file);
  generator.setSize(QSize(width, height));
  generator.setViewBox(QRect(0, 0, width, height));
  generator.setTitle(title);
  QPainter painter;
  if (!painter.begin(&generator)) return false;
  paint(painter, QRect(0, 0, width, height));
  // Ending the painter completes the SVG document, which has to happen before the caller commits
  // the file.
  return painter.end();
}

}  // namespace

std::string SavePlotFile(const std::string& path, int width, int height, const QString& title,
                         const TPaintPlot& paint) {
  const QString name = QString::fromStdString(path);
  // Lower case, so "Plot.PNG" is accepted too.
  const QString ending = QFileInfo(name).suffix().toLower();
  if (ending != "png" && ending != "svg") {
    return "Cannot save the plot as " + Quoted(path) + ": the name must end in .png or .svg";
  }
  if (width < 1 || height < 1 || width > kMaxPlotSide || height > kMaxPlotSide) {
    return "Cannot save the plot as " + Quoted(path) + ": " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels is not a size for a picture";
  }
  // Comes before either writer runs, since drawing text needs a QGuiApplication.
  if (!EnsureGuiApplication()) return "Cannot draw the plot for " + Quoted(path) + ": no Qt GUI application";
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) {
    return "Cannot write the plot to " + Quoted(path) + ": " + file.errorString().toStdString();
  }
  const bool drawn =
      ending == "png" ? WritePng(paint, file, width, height) : WriteSvg(paint, title, file, width, height);
  // If drawing failed, commit() is not reached and QSaveFile discards what was written when it
  // goes out of scope.
  if (!drawn || !file.commit()) {
    return "Cannot write the plot to " + Quoted(path) + ": " + file.errorString().toStdString();
  }
  return std::string();
}

}  // namespace mottlex
