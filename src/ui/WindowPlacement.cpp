#include "WindowPlacement.h"

#include <algorithm>

namespace mottlex {

TRect PlaceBeside(const TRect& main, int width, int height, const TRect& workArea, int gap) {
  TRect placed{0, 0, std::min(width, workArea.width), std::min(height, workArea.height)};
  const int right = main.Right() + gap;
  const int left = main.left - gap - placed.width;
  if (right + placed.width <= workArea.Right()) {
    placed.left = right;
  } else if (left >= workArea.left) {
    placed.left = left;
  } else {
    placed.left = std::clamp(right, workArea.left, workArea.Right() - placed.width);
  }
  placed.top = std::clamp(main.top, workArea.top, workArea.Bottom() - placed.height);
  return placed;
}

}  // namespace mottlex
