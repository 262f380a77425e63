// The noise profile as a picture: the ratio Rj against the lag j for both
// directions. One drawing routine serves the profile window, PNG and SVG.
#pragma once

#include <cstdint>
#include <string>

#include "stats/NoiseProfile.h"

class QPainter;
class QRect;

namespace mottlex {

// The colours of the two directions' curves, 0xRRGGBB.
inline constexpr std::uint32_t kTateColour = 0x1F5FBF;  // vertical: blue
inline constexpr std::uint32_t kYokoColour = 0xD4561C;  // horizontal: orange

// Draws the plot of `profile` into `area` of whatever device `painter` paints
// on (a widget, an image, an SVG generator).
void PaintProfilePlot(QPainter& painter, const QRect& area, const TNoiseProfile& profile);

// Writes the plot to `path`: PNG or SVG by the file's ending (.png, .svg),
// `width` x `height` pixels. Needs no display. Returns an empty string, or
// what went wrong, naming the file.
std::string SaveProfilePlot(const TNoiseProfile& profile, const std::string& path, int width = 800,
                            int height = 500);

}  // namespace mottlex
