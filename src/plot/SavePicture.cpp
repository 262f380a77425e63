/*
 * Encodes a drawing in memory and only then writes it to disk. SavePicture checks the name, the
 * size and the GUI application in that order, lets DrawPng or DrawSvg run the paint routine into a
 * buffer, and hands the finished bytes to the durable file. The first step that fails ends the
 * call with its message, so no file is opened for a picture that could not be drawn.
 */
#include "SavePicture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <string_view>

#include "output/DurableFile.h"
#include "PlotApplication.h"

namespace mottlex {
namespace {

// Larger pictures are refused before any allocation (a PNG of this side
// takes 256 MiB at most).
constexpr int kMaxPictureSide = 8192;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The picture is drawn into memory and handed whole to the durable writer:
// the encoders never meet a failing file, and a failure's reason is the
// system's.
bool DrawPng(QBuffer& buffer, int width, int height, const TPaintRoutine& paint) {
  QImage image(width, height, QImage::Format_RGB32);
  // A new QImage holds undefined pixels until it is filled.
  image.fill(Qt::white);
  QPainter painter(&image);
  paint(painter, image.rect());
  // Painting must have ended before the image is encoded. If the image could not be allocated it
  // is null, and save returns false.
  painter.end();
  return image.save(&buffer, "PNG");
}

bool DrawSvg(QBuffer& buffer, int width, int height, const QString& title, const TPaintRoutine& paint) {
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(QSize(width, height));
  // The view box equals the size, so one unit of the paint routine is one pixel, as in the PNG.
  generator.setViewBox(QRect(0, 0, width, height));
  generator.setTitle(title);
  QPainter painter;
  if (!painter.begin(&generator)) return false;
  paint(painter, QRect(0, 0, width, height));
  // Ending the painter is what completes the SVG in the buffer, so its result counts as the result
  // of the drawing.
  return painter.end();
}

}  // namespace

std::string SavePicture(const std::string& path, int width, int height, const std::string& what,
                        const std::string& title, const TPaintRoutine& paint) {
  const QString name = QString::fromStdString(path);
  // The part after the last dot, in lower case: "a.b.PNG" gives "png", and a name without a dot is
  // refused.
  const QString ending = QFileInfo(name).suffix().toLower();
  if (ending != "png" && ending != "svg") {
    return "Cannot save the " + what + " as " + Quoted(path) + ": the name must end in .png or .svg";
  }
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return "Cannot save the " + what + " as " + Quoted(path) + ": " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels is not a size for a picture";
  }
  // Must come before any drawing, since Qt needs a GUI application to lay out text.
  if (!EnsureGuiApplication()) return "Cannot draw the " + what + " for " + Quoted(path) + ": no Qt GUI application";
  // Declared before the buffer, which writes into it and so must be destroyed first.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const bool drawn = ending == "png" ? DrawPng(buffer, width, height, paint)
                                     : DrawSvg(buffer, width, height, QString::fromStdString(title), paint);
  if (!drawn) return "Cannot draw the " + what + " for " + Quoted(path) + ": the picture could not be encoded";
  TDurableFile file(path);
  // Stops at the first step that fails, and Problem then supplies the message.
  if (!file.Open() || !file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) ||
      !file.Commit()) {
    return file.Problem();
  }
  return std::string();
}

}  // namespace mottlex
