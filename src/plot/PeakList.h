// The spectrum as the profile window shows it: the plot of both spectra with
// the list of their periodic components under it.
#pragma once

#include <string>
#include <vector>

#include "stats/NoiseProfile.h"

class QPainter;
class QRect;

namespace mottlex {

// "Tate: 0.12500 c/px, period 8.00 px, amplitude 3.2, +18.2 dB over the
// background, 12.5 % of the variance", one line per component of each
// direction, Tate (vertical) first, "Yoko: none" for a direction without
// any, then a direction's rise towards long periods when it has one;
// nothing without spectra.
std::vector<std::string> PeakListLines(const TNoiseProfile& profile);

// The spectrum plot in `area` with the peak list under it; the list takes at
// most two fifths of the height, says how many lines it leaves out, and
// ends a line too long for the width with "…".
void PaintSpectrumWithPeaks(QPainter& painter, const QRect& area, const TNoiseProfile& profile);

}  // namespace mottlex
