// The measured image as a gray picture to draw: the display copy's samples
// at the levels DisplayLevel gives them.
#pragma once

#include <QImage>

#include "image/DisplayCopy.h"

namespace mottlex {

// One 8-bit gray pixel per pixel of the copy (Format_Grayscale8).
QImage GrayPictureOf(const TDisplayCopy& copy);

}  // namespace mottlex
