// The noise power spectra as a picture: P(k) of both directions against the
// frequency on a logarithmic power axis, each periodic component marked and
// labelled with its period. One drawing routine serves the profile window,
// PNG and SVG.
#pragma once

#include <string>

#include "stats/NoiseProfile.h"

class QPainter;
class QRect;

namespace mottlex {

// Draws the spectra of `profile` (profile.spectrum) into `area` of whatever
// device `painter` paints on; without them, the run's message.
void PaintSpectrumPlot(QPainter& painter, const QRect& area, const TNoiseProfile& profile);

// Writes the plot to `path`: PNG or SVG by the file's ending, `width` x
// `height` pixels. Needs no display. Returns an empty string, or what went
// wrong, naming the file.
std::string SaveSpectrumPlot(const TNoiseProfile& profile, const std::string& path, int width = 800,
                             int height = 500);

}  // namespace mottlex
