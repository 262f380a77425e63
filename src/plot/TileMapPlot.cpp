/*
 * Paints the tile colours, grid lines, outlines, legend and title with QPainter, for a window or a
 * picture file. SaveTileMap picks a size and passes SavePicture a callback that runs PaintTileMap,
 * which fits the image into the area and builds one image-to-device transform, so that the overlay
 * lands on the gray picture. Overlay and legend both take their colour scale from
 * TileColourScaleOf, so a colour means the same SD in each. Nothing is kept between calls, and the
 * public painting functions restore the painter's state.
 */
#include "TileMapPlot.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

#include "GrayPicture.h"
#include "PlotAxes.h"
#include "SavePicture.h"

namespace mottlex {
namespace {

// Up to this many tiles are painted one rectangle each (sharp in an SVG);
// more go through one image of a pixel per tile, scaled without smoothing.
constexpr std::int64_t kTilesPaintedOneByOne = 40000;
constexpr int kMapLongSide = 800;      // the picture's longer side in a file
// The overlay and the legend share these two colours, so a sample matches the outline on the map.
const QColor kHighestOutline(0xE0, 0x1B, 0x1B);
const QColor kLowestOutline(Qt::white);

QString TileSizeLabel(const TTileMap& map) {
  QString label = QString("%1 x %2 px tiles").arg(map.grid.tileWidth).arg(map.grid.tileHeight);
  if (map.size.unit == TTileUnit::Millimetres) label += " (" + QString::fromStdString(TileSizeText(map.size)) + ")";
  return label;
}

// Edges rounded to whole device pixels, so that neighbouring tiles meet
// without a seam or an overlap.
QRect DeviceRect(const QTransform& imageToDevice, double x, double y, double width, double height) {
  // The corners are rounded, not the width: tiles 10 pixels wide at scale 0.25 have edges at 0,
  // 2.5, 5 and 7.5, which become 0, 3, 5 and 8. Two corners are enough for a shift and positive
  // scaling, but not for a rotation.
  const QPointF topLeft = imageToDevice.map(QPointF(x, y));
  const QPointF bottomRight = imageToDevice.map(QPointF(x + width, y + height));
  const QPoint a(static_cast<int>(std::lround(topLeft.x())), static_cast<int>(std::lround(topLeft.y())));
  const QPoint b(static_cast<int>(std::lround(bottomRight.x())), static_cast<int>(std::lround(bottomRight.y())));
  return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
}

QRect TileRect(const QTransform& imageToDevice, const TTileMap& map, std::int64_t index) {
  return DeviceRect(imageToDevice, map.X(index), map.Y(index), map.grid.tileWidth, map.grid.tileHeight);
}

void PaintTilesOneByOne(QPainter& painter, const QTransform& imageToDevice, const TTileMap& map,
                        const TTileColourScale& scale, int alpha) {
  for (std::int64_t i = 0; i < map.grid.Tiles(); ++i) {
    QColor colour = TileColour(scale, TileDeviation(map, i));
    colour.setAlpha(alpha);
    // Below an alpha of 255 the colour is translucent, so rectangles sharing a row of pixels would
    // blend twice there and show a line.
    painter.fillRect(TileRect(imageToDevice, map, i), colour);
  }
}

void PaintTilesAsImage(QPainter& painter, const QTransform& imageToDevice, const TTileMap& map,
                       const TTileColourScale& scale, int alpha) {
  QImage tiles(map.grid.columns, map.grid.rows, QImage::Format_ARGB32);
  for (std::int32_t r = 0; r < map.grid.rows; ++r) {
    auto* line = reinterpret_cast<QRgb*>(tiles.scanLine(r));
    for (std::int32_t c = 0; c < map.grid.columns; ++c) {
      QColor colour = TileColour(scale, TileDeviation(map, map.Index(r, c)));
      colour.setAlpha(alpha);
      line[c] = colour.rgba();
    }
  }
  painter.save();
  // Smoothing would mix the colours of neighbouring tiles into shades that stand for no tile's SD.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const double width = double{1} * map.grid.columns * map.grid.tileWidth;
  const double height = double{1} * map.grid.rows * map.grid.tileHeight;
  painter.drawImage(DeviceRect(imageToDevice, 0, 0, width, height), tiles);
  painter.restore();
}

void PaintGridLines(QPainter& painter, const QTransform& imageToDevice, const TTileMap& map) {
  // Tile 0 must exist: PaintTileOverlay returns earlier for an empty map. On tiles under 8 device
  // pixels the lines would cover much of the colour, so they are left out.
  const QRect first = TileRect(imageToDevice, map, 0);
  if (first.width() < 8 || first.height() < 8) return;
  const QRect all = DeviceRect(imageToDevice, 0, 0, double{1} * map.grid.columns * map.grid.tileWidth,
                               double{1} * map.grid.rows * map.grid.tileHeight);
  painter.save();
  painter.setPen(QPen(QColor(255, 255, 255, 70), 1));
  for (std::int32_t c = 1; c < map.grid.columns; ++c) {
    const int x = TileRect(imageToDevice, map, map.Index(0, c)).left();
    painter.drawLine(x, all.top(), x, all.bottom());
  }
  for (std::int32_t r = 1; r < map.grid.rows; ++r) {
    const int y = TileRect(imageToDevice, map, map.Index(r, 0)).top();
    painter.drawLine(all.left(), y, all.right(), y);
  }
  painter.restore();
}

void OutlineTile(QPainter& painter, const QRect& tile, const QColor& colour) {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  // The wider black stroke leaves a dark rim on both sides of the coloured one, which keeps white
  // visible on bright tiles.
  painter.setPen(QPen(Qt::black, 3));
  painter.drawRect(tile.adjusted(-1, -1, 1, 1));
  painter.setPen(QPen(colour, 1.6));
  painter.drawRect(tile.adjusted(-1, -1, 1, 1));
  painter.restore();
}

// How many multiples of `step` lie within the scale.
int TicksWithin(const TTileColourScale& scale, double step) {
  // Counts from the first multiple at or above the lowest SD to the last at or below the highest:
  // 1.2 to 3.1 in steps of 0.5 gives 6 - 3 + 1 = 4. The 1e-9 keeps an end that is itself a
  // multiple: 0.3 / 0.1 is slightly under 3 in doubles and would otherwise floor to 2.
  return static_cast<int>(std::floor(scale.highest / step + 1e-9) - std::ceil(scale.lowest / step - 1e-9)) + 1;
}

// The bar runs from the lowest SD at the bottom to the highest at the top;
// its scale has nice steps, at least three of them labelled however short
// the bar.
void PaintColourBar(QPainter& painter, const QRectF& bar, const TTileColourScale& scale, double line) {
  constexpr int kStripes = 128;
  for (int k = 0; k < kStripes; ++k) {
    // Stripes go up from the bottom, each in the colour of its middle. The extra half pixel of
    // height reaches into the stripe below and hides the seam.
    const double top = bar.bottom() - (k + 1) * bar.height() / kStripes;
    painter.fillRect(QRectF(bar.left(), top, bar.width(), bar.height() / kStripes + 0.5),
                     ViridisColour((k + 0.5) / kStripes));
  }
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(bar);
  const double range = scale.highest - scale.lowest;
  auto label = [&](double value, double y, int decimals) {
    painter.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + 4, y));
    painter.drawText(QRectF(bar.right() + 7, y - line / 2, line * 8, line), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::number(value, 'f', decimals));
  };
  // The negated test also catches a NaN range before the division below. When all SDs are equal
  // TileColour uses t = 0.5, the colour at the bar's middle, so the single label stands there.
  if (!(range > 0)) {
    label(scale.lowest, bar.center().y(), scale.lowest == std::floor(scale.lowest) ? 0 : 3);
    return;
  }
  const std::vector<double> ticks = ColourBarTicks(scale, bar.height(), line);
  const int decimals = DecimalsForStep(ticks.size() > 1 ? ticks[1] - ticks[0] : 1);
  // Height is proportional to the SD, as t is in TileColour: on a scale of 1 to 5 and a bar 200
  // high, the tick for 2 sits 50 above the bottom.
  for (const double value : ticks) label(value, bar.bottom() - (value - scale.lowest) / range * bar.height(), decimals);
}

void PaintMessage(QPainter& painter, const QRectF& box, const TNoiseProfile& profile) {
  QString message = QString::fromStdString(profile.message);
  if (profile.measured) message = "The run was not asked for tiles.";
  if (message.isEmpty()) message = "No image measured yet.";
  painter.setPen(Qt::black);
  painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, message);
}

void PaintTitle(QPainter& painter, const QRect& area, double line, const TNoiseProfile& profile) {
  QFont bold = painter.font();
  bold.setBold(true);
  painter.save();
  painter.setFont(bold);
  QString title = profile.imagePath.empty() ? "Tile map" : "Tile map of " + PlotFileName(profile.imagePath);
  if (profile.tiles) title += ": SD of " + TileSizeLabel(*profile.tiles);
  // Measured in the bold font it is drawn in; cutting the middle of a long title keeps the tile
  // size at its end.
  const QString shown = QFontMetricsF(bold).elidedText(title, Qt::ElideMiddle, area.width() - 2 * line);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(area.left(), area.top() + line * 0.4, area.width(), line * 1.4),
                   Qt::AlignHCenter | Qt::AlignVCenter, shown);
  painter.restore();
}

}  // namespace

QColor ViridisColour(double t) {
  // A polynomial fit of the viridis colour map (within about 1 % of its
  // table everywhere).
  static const double kRed[] = {0.2777273272234177, 0.1050930431085774, -0.3308618287255563, -4.634230498983486,
                                6.228269936347081,  4.776384997670288,  -5.435455855934631};
  static const double kGreen[] = {0.005407344544966578, 1.404613529898575, 0.214847559468213, -5.799100973351585,
                                  14.17993336680509,    -13.74514537774601, 4.645852612178535};
  static const double kBlue[] = {0.3340998053353061, 1.384590162594685, 0.09509516302823659, -19.33244095627987,
                                 56.69055260068105,  -65.35303263337234, 26.3124352495832};
  // A NaN or infinite t counts as 0; clamp alone would pass a NaN on.
  const double x = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
  // Horner's scheme, with the coefficients stored lowest power first. At t = 0 the first of each
  // remains: 0.2777, 0.0054 and 0.3341 times 255 round to the colour (71, 1, 85). The clamp keeps
  // a channel within 0..255 should the fit stray.
  auto channel = [x](const double (&c)[7]) {
    double value = c[6];
    for (int k = 5; k >= 0; --k) value = value * x + c[k];
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  };
  return QColor(channel(kRed), channel(kGreen), channel(kBlue));
}

TTileColourScale TileColourScaleOf(const TTileMap& map) {
  TTileColourScale scale;
  // An empty map has no lowest or highest tile to read, so its scale stays 0 to 0.
  if (map.grid.Tiles() == 0) return scale;
  const TTileSummary summary = TileSummaryOf(map);
  scale.lowest = TileDeviation(map, summary.lowestTile);
  scale.highest = TileDeviation(map, summary.highestTile);
  return scale;
}

QColor TileColour(const TTileColourScale& scale, double deviation) {
  const double range = scale.highest - scale.lowest;
  // With SDs from 2 to 6, a tile of 3 gets t = 0.25. The fixed 0.5 avoids dividing by zero when
  // all SDs are equal.
  return ViridisColour(range > 0 ? (deviation - scale.lowest) / range : 0.5);
}

std::vector<double> ColourBarTicks(const TTileColourScale& scale, double barHeight, double line) {
  const double range = scale.highest - scale.lowest;
  if (!(range > 0)) return {scale.lowest};
  // As many steps as fit a label every line and a half; finer steps while
  // fewer than three lie within the scale.
  int wanted = std::max(3, static_cast<int>(barHeight / (line * 1.8)));
  double step = NiceStep(range, wanted, false);
  while (TicksWithin(scale, step) < 3) step = NiceStep(range, ++wanted, false);
  std::vector<double> ticks;
  const double first = std::ceil(scale.lowest / step - 1e-9);
  // Multiplying instead of adding the step repeatedly keeps rounding errors from piling up: from
  // 1.2 with step 0.5, first is 3 and the ticks start 1.5, 2, 2.5.
  for (int k = 0; k < TicksWithin(scale, step); ++k) ticks.push_back((first + k) * step);
  return ticks;
}

QString GrayLevelUnits(std::uint32_t maxValue) {
  // No image measured has 0 as its largest level: the range is then unknown.
  return maxValue == 0 ? QString("gray levels") : QString("gray levels 0-%1").arg(maxValue);
}

void PaintTileOverlay(QPainter& painter, const QTransform& imageToDevice, const TTileMap& map, int alpha) {
  if (map.grid.Tiles() == 0) return;
  painter.save();
  // Tile edges already lie on whole pixels; antialiasing would spread the one-pixel grid lines
  // over two rows.
  painter.setRenderHint(QPainter::Antialiasing, false);
  const TTileColourScale scale = TileColourScaleOf(map);
  if (map.grid.Tiles() <= kTilesPaintedOneByOne) {
    PaintTilesOneByOne(painter, imageToDevice, map, scale, alpha);
  } else {
    PaintTilesAsImage(painter, imageToDevice, map, scale, alpha);
  }
  // The outlines go over the grid lines. In a map of a single tile, both fall on it and the red
  // one, painted last, covers the white.
  PaintGridLines(painter, imageToDevice, map);
  const TTileSummary summary = TileSummaryOf(map);
  OutlineTile(painter, TileRect(imageToDevice, map, summary.lowestTile), kLowestOutline);
  OutlineTile(painter, TileRect(imageToDevice, map, summary.highestTile), kHighestOutline);
  painter.restore();
}

void PaintTileLegend(QPainter& painter, const QRectF& box, const TTileMap& map, std::uint32_t maxValue) {
  const double line = QFontMetricsF(painter.font()).height();
  painter.save();
  painter.setPen(Qt::black);
  QFont bold = painter.font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.drawText(QRectF(box.left(), box.top(), box.width(), line), Qt::AlignLeft | Qt::AlignVCenter, "Tile SD");
  painter.restore();
  painter.save();
  painter.setPen(Qt::black);
  painter.drawText(QRectF(box.left(), box.top() + line, box.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                   GrayLevelUnits(maxValue));
  // The 6.6 lines are 2.8 above the bar and 3.8 below: a gap of 0.8, two outline samples and one
  // line to spare. The bar never drops under 4 lines, so in a box lower than 9.6 lines the legend
  // runs past its bottom.
  const QRectF bar(box.left() + 2, box.top() + line * 2.8, line * 1.1,
                   std::max(line * 4, box.height() - line * 6.6));
  PaintColourBar(painter, bar, TileColourScaleOf(map), line);
  const double below = bar.bottom() + line * 0.8;
  const struct {
    QColor colour;
    const char* text;
  } outlines[] = {{kHighestOutline, "highest SD"}, {kLowestOutline, "lowest SD"}};
  for (int k = 0; k < 2; ++k) {
    const QRectF sample(box.left() + 2, below + k * line + line * 0.2, line * 0.6, line * 0.6);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(sample);
    painter.setPen(QPen(outlines[k].colour, 1.6));
    painter.drawRect(sample);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(box.left() + line * 1.1, below + k * line, box.width() - line, line),
                     Qt::AlignLeft | Qt::AlignVCenter, outlines[k].text);
  }
  painter.restore();
}

void PaintTileMap(QPainter& painter, const QRect& area, const QImage& picture, const TNoiseProfile& profile) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setClipRect(area);
  painter.fillRect(area, Qt::white);
  const double line = UsePlotFont(painter, area);
  PaintTitle(painter, area, line, profile);
  const QRectF body(area.left() + line, area.top() + line * 2.4, area.width() - 2 * line,
                    area.height() - line * 3.4);
  // Width and height are divisors below, so a profile with no size stops here as well as one
  // without tiles.
  if (!profile.tiles || profile.width < 1 || profile.height < 1) {
    PaintMessage(painter, body, profile);
    painter.restore();
    return;
  }
  const TTileMap& map = *profile.tiles;
  const double legendWidth = std::max(line * 9, QFontMetricsF(painter.font()).horizontalAdvance(
                                                    GrayLevelUnits(profile.maxValue)) + line);
  // A narrow area may leave nothing beside the legend; the minimum of one pixel keeps the field's
  // width above zero.
  const QRectF field(body.left(), body.top(), std::max(1.0, body.width() - legendWidth - line), body.height());
  // The tighter side decides: a 3000 x 1000 image in a 600 x 400 field gives min(0.2, 0.4) = 0.2
  // and is shown 600 x 200. The sizes are the profile's, not the picture's, so a reduced picture
  // still lines up with the tiles.
  const double scale = std::min(field.width() / profile.width, field.height() / profile.height);
  const QSizeF shown(profile.width * scale, profile.height * scale);
  const QRectF target(field.left() + (field.width() - shown.width()) / 2, field.top(), shown.width(),
                      shown.height());
  const QRect targetPixels = target.toAlignedRect();
  if (picture.isNull()) {
    painter.fillRect(target, QColor(0xB0, 0xB0, 0xB0));
  } else {
    // Reduced to the size shown first, so that an SVG holds no more pixels
    // than it shows.
    const bool smaller = targetPixels.width() < picture.width();
    painter.drawImage(target, picture.scaled(targetPixels.size(), Qt::IgnoreAspectRatio,
                                             smaller ? Qt::SmoothTransformation : Qt::FastTransformation));
  }
  // A point is scaled first, then moved: image x = 500 at scale 0.2 with the target's left at 100
  // lands at 200.
  const QTransform imageToDevice = QTransform::fromTranslate(target.left(), target.top()).scale(scale, scale);
  PaintTileOverlay(painter, imageToDevice, map);
  if (map.grid.PartialTiles() > 0) {
    // Where the whole tiles end: the strips beyond are not measured.
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(DeviceRect(imageToDevice, 0, 0, double{1} * map.grid.columns * map.grid.tileWidth,
                                double{1} * map.grid.rows * map.grid.tileHeight));
  }
  PaintTileLegend(painter, QRectF(field.right() + line, body.top(), legendWidth, body.height()), map,
                  profile.maxValue);
  painter.restore();
}

QSize TileMapPictureSize(const TNoiseProfile& profile) {
  // The 1.0 keeps the divisions defined for a profile with no size. A 4000 x 3000 image becomes
  // 800 x 600 and the whole picture 1018 x 672; the minimum height of 420 leaves the legend room
  // beside a wide, low image.
  const double longer = std::max({double{1} * profile.width, double{1} * profile.height, 1.0});
  const int width = std::max(1, static_cast<int>(std::lround(profile.width * kMapLongSide / longer)));
  const int height = std::max(1, static_cast<int>(std::lround(profile.height * kMapLongSide / longer)));
  constexpr int kLegend = 190, kMargins = 28, kTitle = 44;
  return QSize(width + kLegend + kMargins, std::max(height + kTitle + kMargins, 420));
}

std::string SaveTileMap(const TNoiseProfile& profile, const std::string& path) {
  const QSize size = TileMapPictureSize(profile);
  return SavePicture(path, size.width(), size.height(), "tile map", "Tile map", [&](QPainter& painter,
                                                                                    const QRect& area) {
    // Without a display copy the null image makes PaintTileMap fill a plain gray field under the
    // tiles.
    const QImage picture = profile.display ? GrayPictureOf(*profile.display) : QImage();
    PaintTileMap(painter, area, picture, profile);
  });
}

}  // namespace mottlex
