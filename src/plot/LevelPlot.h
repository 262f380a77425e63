// Noise against level as a picture: each tile's SD over its mean, a scatter,
// with the point of the whole image (or of the region measured) marked. On a
// scan of a step wedge or a gray ramp it is the noise-versus-signal curve.
// One drawing routine serves the profile window, PNG and SVG.
#pragma once

#include <string>

#include "stats/NoiseProfile.h"

class QPainter;
class QRect;

namespace mottlex {

// Draws the scatter of `profile`'s tiles into `area`; without tiles, the
// reason instead.
void PaintLevelPlot(QPainter& painter, const QRect& area, const TNoiseProfile& profile);

// Writes the plot to `path`: PNG or SVG by the ending, width x height
// pixels. Needs no display. Empty, or what went wrong, naming the file.
std::string SaveLevelPlot(const TNoiseProfile& profile, const std::string& path, int width = 800, int height = 500);

}  // namespace mottlex
