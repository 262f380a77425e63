#include "ImagePicture.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>

#include <algorithm>
#include <cmath>

#include "TileMapPlot.h"

namespace mottlex {
namespace {

// Pictures stop halving at this size: small enough for any zoom.
constexpr int kSmallestLevel = 64;

const QColor kSurround(0x50, 0x50, 0x50);
const QString kNoImage = "No image to show.";

QImage GraysOf(const TDisplayCopy& copy) {
  std::vector<std::uint8_t> level(std::size_t(copy.maxValue) + 1);
  for (std::size_t sample = 0; sample < level.size(); ++sample) {
    level[sample] = DisplayLevel(copy, static_cast<std::uint16_t>(sample));
  }
  QImage image(copy.width, copy.height, QImage::Format_Grayscale8);
  for (std::int32_t y = 0; y < copy.height; ++y) {
    const std::uint16_t* in = copy.samples.data() + std::size_t(y) * std::size_t(copy.width);
    std::uint8_t* out = image.scanLine(y);
    for (std::int32_t x = 0; x < copy.width; ++x) out[x] = level[std::min<std::uint32_t>(in[x], copy.maxValue)];
  }
  return image;
}

// Each pixel the mean of a 2 x 2 block (the last row or column of an odd
// size is taken twice).
QImage Halved(const QImage& image) {
  const int width = (image.width() + 1) / 2, height = (image.height() + 1) / 2;
  QImage half(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* upper = image.constScanLine(2 * y);
    const std::uint8_t* lower = image.constScanLine(std::min(2 * y + 1, image.height() - 1));
    std::uint8_t* out = half.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const int right = std::min(2 * x + 1, image.width() - 1);
      out[x] = static_cast<std::uint8_t>((upper[2 * x] + upper[right] + lower[2 * x] + lower[right] + 2) / 4);
    }
  }
  return half;
}

QRectF ViewRectOf(const TImageScene& scene, const TImageRegion& region) {
  return QRectF(scene.left + region.x * scene.scale, scene.top + region.y * scene.scale,
                region.width * scene.scale, region.height * scene.scale);
}

// Along the outer edges of the region's pixels: white under black dashes,
// seen on any gray.
void Outline(QPainter& painter, const QRectF& box, qreal width) {
  const QRectF line = box.adjusted(-width / 2, -width / 2, width / 2, width / 2);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, width));
  painter.drawRect(line);
  QPen dashes(Qt::black, width, Qt::DashLine);
  painter.setPen(dashes);
  painter.drawRect(line);
}

// The tiles lie from the measured region's corner, in image pixels.
void PaintTiles(QPainter& painter, const TImageScene& scene) {
  const TTileMap& map = *scene.tiles;
  const QTransform imageToView = QTransform::fromTranslate(scene.left + map.originX * scene.scale,
                                                           scene.top + map.originY * scene.scale)
                                     .scale(scene.scale, scene.scale);
  PaintTileOverlay(painter, imageToView, map);
}

// On a white card in the top-right corner, so that it reads over any image.
void PaintLegendCard(QPainter& painter, const QRect& area, const TImageScene& scene) {
  const QFontMetricsF metrics(painter.font());
  const double line = metrics.height();
  const double width = std::max(line * 8, metrics.horizontalAdvance(GrayLevelUnits(scene.maxValue)) + line);
  // Tall enough for a bar of six lines, labelled at three SDs or more.
  const double height = line * 13;
  const double margin = line / 2;
  const QRectF card(area.right() + 1 - margin - width - margin, area.top() + margin, width + margin,
                    height + margin);
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 225));
  painter.drawRect(card);
  painter.restore();
  PaintTileLegend(painter, card.adjusted(margin / 2, margin / 2, -margin / 2, -margin / 2), *scene.tiles,
                  scene.maxValue);
}

void PaintNoImage(QPainter& painter, const QRect& area) {
  painter.setPen(Qt::white);
  painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, kNoImage);
}

}  // namespace

TImagePicture::TImagePicture(std::shared_ptr<const TDisplayCopy> copy) : copy_(std::move(copy)) {
  levels_.push_back(GraysOf(*copy_));
  while (std::max(levels_.back().width(), levels_.back().height()) > kSmallestLevel) {
    levels_.push_back(Halved(levels_.back()));
  }
}

TImagePicture::~TImagePicture() = default;

void TImagePicture::Paint(QPainter& painter, double scale, double left, double top, double x0, double y0, double x1,
                          double y1) const {
  // View pixels per pixel of the full copy; the level drawn from is the
  // smallest that is still at least as fine as the view.
  const double copyScale = scale * copy_->factor;
  int k = 0;
  while (k + 1 < int(levels_.size()) && copyScale * std::pow(2.0, k + 1) <= 1.0) ++k;
  const QImage& level = levels_[k];
  const double imagePixelsPerLevelPixel = copy_->factor * std::pow(2.0, k);
  const QRectF source(x0 / imagePixelsPerLevelPixel, y0 / imagePixelsPerLevelPixel,
                      (x1 - x0) / imagePixelsPerLevelPixel, (y1 - y0) / imagePixelsPerLevelPixel);
  const QRectF target(left + x0 * scale, top + y0 * scale, (x1 - x0) * scale, (y1 - y0) * scale);
  painter.save();
  // Enlarged, pixels stay square blocks; reduced, they are blended.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, copyScale * std::pow(2.0, k) < 1.0);
  painter.drawImage(target, level, source);
  painter.restore();
}

void PaintImageView(QPainter& painter, const QRect& area, const TImageScene& scene) {
  painter.fillRect(area, kSurround);
  if (scene.picture == nullptr) return PaintNoImage(painter, area);
  const TDisplayCopy& copy = scene.picture->Copy();
  // Only the part of the image inside the view is drawn.
  const double x0 = std::clamp((area.left() - scene.left) / scene.scale, 0.0, double(copy.imageWidth));
  const double y0 = std::clamp((area.top() - scene.top) / scene.scale, 0.0, double(copy.imageHeight));
  const double x1 = std::clamp((area.right() + 1 - scene.left) / scene.scale, 0.0, double(copy.imageWidth));
  const double y1 = std::clamp((area.bottom() + 1 - scene.top) / scene.scale, 0.0, double(copy.imageHeight));
  if (x1 > x0 && y1 > y0) scene.picture->Paint(painter, scene.scale, scene.left, scene.top, x0, y0, x1, y1);
  painter.save();
  painter.setClipRect(area);
  if (scene.tiles) PaintTiles(painter, scene);
  if (scene.region) Outline(painter, ViewRectOf(scene, *scene.region), 2);
  if (scene.drawing) Outline(painter, ViewRectOf(scene, *scene.drawing), 1);
  if (scene.tiles) PaintLegendCard(painter, area, scene);
  painter.restore();
}

}  // namespace mottlex
