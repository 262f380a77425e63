#include "WindowPlacement.h"

#include <algorithm>

namespace mottlex {
namespace {

// The top level with `top` as far as a window `height` high stays inside.
int LevelTop(int top, int height, const TRect& area) {
  return std::clamp(top, area.top, std::max(area.top, area.Bottom() - height));
}

}  // namespace

TPlacement PlaceBeside(const TPlacementRequest& request) {
  const TRect& area = request.workArea;
  const TRect& main = request.main;
  const int width = std::min(request.width, area.width);
  const int least = std::min(request.leastWidth, width);
  const int height = std::min(request.height, area.height);
  const int top = LevelTop(main.top, height, area);
  const int roomRight = area.Right() - (main.Right() + request.gap);
  const int roomLeft = main.left - request.gap - area.left;
  // At full width where it fits, else as wide as the roomier side allows.
  if (roomRight >= width) return {{main.Right() + request.gap, top, width, height}, main};
  if (roomLeft >= width) return {{main.left - request.gap - width, top, width, height}, main};
  if (std::max(roomRight, roomLeft) >= least) {
    const int narrowed = std::max(roomRight, roomLeft);
    const int left = roomRight >= roomLeft ? main.Right() + request.gap : main.left - request.gap - narrowed;
    return {{left, top, narrowed, height}, main};
  }
  // The main window to the right edge, its buttons at its right side; the
  // profile window at the left edge, over the main window's left margin
  // only as far as its least width needs.
  TRect moved = main;
  moved.left = std::max(area.left, area.Right() - main.width);
  moved.top = LevelTop(main.top, main.height, area);
  const int narrowed = std::min(width, std::max(least, moved.left - request.gap - area.left));
  return {{area.left, LevelTop(moved.top, height, area), narrowed, height}, moved};
}

}  // namespace mottlex
