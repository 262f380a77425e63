// Conversion of the layer's colours and fonts to Qt's (inside the layer only).
#pragma once

#include <QColor>
#include <QFont>

#include "Graphics.h"

namespace mottlex {

QColor ToQColor(TColor color);

// The Qt font of a description. A face that is not installed is replaced by
// an installed face of its character set with similar metrics.
QFont ToQFont(const TFontDescription& font);

}  // namespace mottlex
