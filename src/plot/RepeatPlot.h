// The repeat-scan profile as a picture: the ratios of the temporal noise
// (dashed, lighter, hollow marks) and of the fixed pattern (solid, filled
// marks) against the lag j, both directions. One drawing routine serves the profile window, PNG and SVG.
#pragma once

#include <cstdint>
#include <string>

#include "stats/RepeatProfile.h"

class QPainter;
class QRect;

namespace mottlex {

// The temporal part's colours: lighter shades of the directions' own
// (kTateColour, kYokoColour), which the fixed pattern keeps.
inline constexpr std::uint32_t kTateTemporalColour = 0x5AB4E6;  // light blue
inline constexpr std::uint32_t kYokoTemporalColour = 0xE8A23A;  // amber

// Draws the plot of `split` into `area` of whatever device `painter` paints
// on (a widget, an image, an SVG generator).
void PaintRepeatPlot(QPainter& painter, const QRect& area, const TRepeatProfile& split);

// Writes the plot to `path`: PNG or SVG by the file's ending (.png, .svg),
// `width` x `height` pixels. Needs no display. Returns an empty string, or
// what went wrong, naming the file.
std::string SaveRepeatPlot(const TRepeatProfile& split, const std::string& path, int width = 800,
                           int height = 500);

}  // namespace mottlex
