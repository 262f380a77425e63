#include "SavePicture.h"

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
constexpr int kMaxPictureSide = 8192;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool WritePng(QSaveFile& file, int width, int height, const TPaintRoutine& paint) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  paint(painter, image.rect());
  painter.end();
  return image.save(&file, "PNG");
}

bool WriteSvg(QSaveFile& file, int width, int height, const QString& title, const TPaintRoutine& paint) {
  QSvgGenerator generator;
  generator.setOutputDevice(&file);
  generator.setSize(QSize(width, height));
  generator.setViewBox(QRect(0, 0, width, height));
  generator.setTitle(title);
  QPainter painter;
  if (!painter.begin(&generator)) return false;
  paint(painter, QRect(0, 0, width, height));
  return painter.end();
}

}  // namespace

std::string SavePicture(const std::string& path, int width, int height, const std::string& what,
                        const std::string& title, const TPaintRoutine& paint) {
  const QString name = QString::fromStdString(path);
  const QString ending = QFileInfo(name).suffix().toLower();
  if (ending != "png" && ending != "svg") {
    return "Cannot save the " + what + " as " + Quoted(path) + ": the name must end in .png or .svg";
  }
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return "Cannot save the " + what + " as " + Quoted(path) + ": " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels is not a size for a picture";
  }
  if (!EnsureGuiApplication()) return "Cannot draw the " + what + " for " + Quoted(path) + ": no Qt GUI application";
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) {
    return "Cannot write the " + what + " to " + Quoted(path) + ": " + file.errorString().toStdString();
  }
  const bool drawn = ending == "png" ? WritePng(file, width, height, paint)
                                     : WriteSvg(file, width, height, QString::fromStdString(title), paint);
  if (!drawn || !file.commit()) {
    return "Cannot write the " + what + " to " + Quoted(path) + ": " + file.errorString().toStdString();
  }
  return std::string();
}

}  // namespace mottlex
