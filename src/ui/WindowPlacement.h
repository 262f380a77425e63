// Where the profile window opens: beside the main window when the screen has
// room there, otherwise wholly inside the screen's work area.
#pragma once

#include "Graphics.h"

namespace mottlex {

// The outer rectangle for a window of `width` x `height` (frame included)
// next to `main`, `gap` pixels apart: at its right when that fits in
// `workArea`, else at its left, else moved into the work area (and made no
// larger than it); its top level with main's as far as the work area allows.
TRect PlaceBeside(const TRect& main, int width, int height, const TRect& workArea, int gap);

}  // namespace mottlex
