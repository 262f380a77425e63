/*
 * Keeps one mapping for each axis, view = start + image * scale, and changes its scale and starts.
 * Fitting works them out from the two sizes; zooming and panning end the fitted state, and from
 * then on KeepInView corrects the starts after each change. Lookups invert the same mapping.
 */
#include "ImageViewport.h"

#include <algorithm>
#include <cmath>

namespace mottlex {

void TImageViewport::SetImageSize(std::int32_t width, std::int32_t height) {
  imageWidth_ = width;
  imageHeight_ = height;
  Fit();
}

void TImageViewport::SetViewSize(int width, int height) {
  // Taken before the size changes. With left -100, scale 2 and a view 100 wide, the centre shows
  // image x 75; widened to 200, left becomes -50 and 75 is still in the middle.
  const double centreX = (viewWidth_ / 2.0 - left_) / scale_;
  const double centreY = (viewHeight_ / 2.0 - top_) / scale_;
  viewWidth_ = std::max(1, width);
  viewHeight_ = std::max(1, height);
  if (fitted_) return Fit();
  left_ = viewWidth_ / 2.0 - centreX * scale_;
  top_ = viewHeight_ / 2.0 - centreY * scale_;
  KeepInView();
}

double TImageViewport::FitScale() const {
  if (imageWidth_ <= 0 || imageHeight_ <= 0) return 1;
  return std::min(double(viewWidth_) / imageWidth_, double(viewHeight_) / imageHeight_);
}

void TImageViewport::Fit() {
  scale_ = FitScale();
  left_ = (viewWidth_ - imageWidth_ * scale_) / 2;
  top_ = (viewHeight_ - imageHeight_ * scale_) / 2;
  fitted_ = true;
}

void TImageViewport::ZoomAbout(double viewX, double viewY, double factor) {
  // An image 2000 wide that fits at 0.25 can go down to 0.25; a small one that fits at 4 can still
  // be shrunk to 1.
  const double least = std::min(FitScale(), 1.0);
  const double scale = std::clamp(scale_ * factor, least, std::max(kMaxScale, least));
  // The point must be found with the old scale and starts, before either is overwritten.
  const double imageX = (viewX - left_) / scale_;
  const double imageY = (viewY - top_) / scale_;
  scale_ = scale;
  left_ = viewX - imageX * scale_;
  top_ = viewY - imageY * scale_;
  fitted_ = false;
  KeepInView();
}

void TImageViewport::PanBy(double dx, double dy) {
  left_ += dx;
  top_ += dy;
  fitted_ = false;
  KeepInView();
}

// On each axis: an image smaller than the view is centred, a larger one
// leaves no gap at either edge.
void TImageViewport::KeepInView() {
  const auto keep = [](double& start, double imageExtent, int viewExtent) {
    if (imageExtent <= viewExtent) {
      start = (viewExtent - imageExtent) / 2;
    } else {
      // At the lower bound the image's far edge meets the view's; at 0 the near edges meet.
      start = std::clamp(start, viewExtent - imageExtent, 0.0);
    }
  };
  keep(left_, imageWidth_ * scale_, viewWidth_);
  keep(top_, imageHeight_ * scale_, viewHeight_);
}

std::optional<TImagePixel> TImageViewport::PixelAt(double viewX, double viewY) const {
  // Rounds down, not towards zero: a point just left of the image gives -1 and is refused, where a
  // plain cast would give pixel 0.
  const double x = std::floor((viewX - left_) / scale_);
  const double y = std::floor((viewY - top_) / scale_);
  if (x < 0 || y < 0 || x >= imageWidth_ || y >= imageHeight_) return std::nullopt;
  return TImagePixel{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

TImagePixel TImageViewport::NearestPixel(double viewX, double viewY) const {
  const auto along = [](double view, double start, double scale, std::int32_t extent) {
    const double pixel = std::floor((view - start) / scale);
    // With no image the upper bound stays 0, as clamp needs bounds in order.
    return static_cast<std::int32_t>(std::clamp(pixel, 0.0, std::max(0.0, extent - 1.0)));
  };
  return {along(viewX, left_, scale_, imageWidth_), along(viewY, top_, scale_, imageHeight_)};
}

TImageRegion TImageViewport::RegionBetween(double fromX, double fromY, double toX, double toY) const {
  const TImagePixel a = NearestPixel(fromX, fromY);
  const TImagePixel b = NearestPixel(toX, toY);
  // Both ends count: pixels 7 and 3 give start 3 and width 5, whichever was pressed first.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x) + 1, std::abs(a.y - b.y) + 1};
}

}  // namespace mottlex
