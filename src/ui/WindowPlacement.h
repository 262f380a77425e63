// Where the profile window opens: beside the main window when the screen has
// room there, made narrower (down to its least width) if that is what it
// takes; on a screen too small for both side by side, the main window moves
// to the right edge and the profile window lies at the left, covering as
// little of it as it can: at most a strip at its left, never the buttons at
// its right. Rectangles are outer ones, frame included.
#pragma once

#include "Graphics.h"

namespace mottlex {

struct TPlacement {
  TRect profile;  // the profile window's outer rectangle
  TRect main;     // the main window's, moved or as it was
};

struct TPlacementRequest {
  TRect main;                    // the main window as it is
  int width = 0, height = 0;     // the profile window's outer size
  int leastWidth = 0;            // and the narrowest it may be
  TRect workArea;                // the screen without its task bars and docks
  int gap = 0;                   // pixels between the two windows side by side
};

// Beside the main window (at its right, else at its left), its top level
// with the main window's as far as the work area allows; always wholly
// inside the work area (made smaller if the work area is smaller).
TPlacement PlaceBeside(const TPlacementRequest& request);

}  // namespace mottlex
