// The pieces the program's form descriptions are written with: the window
// font and the usual controls with their usual settings.
#pragma once

#include "FormDescription.h"

namespace mottlex {

// The program's window face at `height` (negative: character height in
// pixels).
TFontDescription WindowFont(int height);

TControlDescription Label(const char* name, int left, int top, int width, int height, const char* caption);
TControlDescription Edit(const char* name, int left, int top, int width, const char* text, int tabOrder);
TControlDescription Button(const char* name, int left, int top, int width, int height, const char* caption,
                           int tabOrder, const char* onClick);

TControlDescription WithFont(TControlDescription control, TFontDescription font);
TControlDescription WithColor(TControlDescription control, TColor color);
TControlDescription WithAnchors(TControlDescription control, TAnchors anchors);

}  // namespace mottlex
