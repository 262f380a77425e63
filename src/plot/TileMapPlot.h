// The tile map as a picture: the measured image in gray with every whole
// tile coloured by its SD on a perceptually uniform scale (viridis), and a
// legend in the image's units. The parts serve the profile window (over its
// own image view) and the files alike.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <string>
#include <vector>

#include "stats/NoiseProfile.h"
#include "stats/TileMap.h"

class QPainter;
class QRect;

namespace mottlex {

// The viridis colour at t in 0..1: dark violet through blue and green to
// yellow, its lightness rising evenly.
QColor ViridisColour(double t);

// The SDs the colours run between: the lowest and the highest tile SD.
struct TTileColourScale {
  double lowest = 0;
  double highest = 0;
};

TTileColourScale TileColourScaleOf(const TTileMap& map);

// The colour of a tile of SD `deviation` on `scale` (the middle of it when
// all tiles have the same SD).
QColor TileColour(const TTileColourScale& scale, double deviation);

// The SDs the colour bar labels on a bar `barHeight` pixels high, its labels
// `line` pixels high: multiples of a step of 1, 2, 2.5 or 5 times a power of
// ten, at least three of them within the scale (its one value when all
// tiles have the same SD), lowest first.
std::vector<double> ColourBarTicks(const TTileColourScale& scale, double barHeight, double line);

// "gray levels 0-255" for samples running from 0 to `maxValue`; "gray
// levels" when that is not known (0: no image measured).
QString GrayLevelUnits(std::uint32_t maxValue);

// The tiles over a picture of the measured image: `imageToDevice` maps its
// pixels (the region's, for a region) to the painter's device. Colours at
// `alpha` (0..255), so that the image shows through; the highest tile is
// outlined in red, the lowest in white.
void PaintTileOverlay(QPainter& painter, const QTransform& imageToDevice, const TTileMap& map, int alpha = 160);

// The colour bar and its scale in `box`, titled with the tile size and the
// units.
void PaintTileLegend(QPainter& painter, const QRectF& box, const TTileMap& map, std::uint32_t maxValue);

// The whole drawing in `area`: a title, `picture` (the measured image, any
// scale; null: a plain gray field) fitted with its aspect kept, the tiles
// over it, the legend at the right. Without tiles it says why.
void PaintTileMap(QPainter& painter, const QRect& area, const QImage& picture, const TNoiseProfile& profile);

// The size SaveTileMap draws at: the image's longer side 800 pixels, the
// legend beside it.
QSize TileMapPictureSize(const TNoiseProfile& profile);

// Writes the tile map of `profile` (its tiles, over its display copy when it
// has one) to `path`, PNG or SVG by the ending. Needs no display. Empty, or
// what went wrong, naming the file.
std::string SaveTileMap(const TNoiseProfile& profile, const std::string& path);

}  // namespace mottlex
