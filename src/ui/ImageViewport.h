// Where the image lies in its view: fitted, zoomed about a point, panned;
// and what lies under a point of the view. Plain arithmetic in pixels of the
// view (x right, y down from its top-left corner) and of the image.
#pragma once

#include <cstdint>
#include <optional>

#include "image/ImageRegion.h"

namespace mottlex {

struct TImagePixel {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

class TImageViewport {
 public:
  // The most view pixels one image pixel may take.
  static constexpr double kMaxScale = 32;

  // A new image (or none: 0 x 0) is shown fitted.
  void SetImageSize(std::int32_t width, std::int32_t height);
  // A fitted image stays fitted; otherwise the image point at the view's
  // centre stays there.
  void SetViewSize(int width, int height);

  // The whole image as large as the view holds it, aspect kept, centred.
  void Fit();
  bool Fitted() const { return fitted_; }
  // Scales by `factor` keeping the image point under (viewX, viewY) there;
  // from no smaller than the fitted scale (or 1, when that is smaller) to
  // kMaxScale.
  void ZoomAbout(double viewX, double viewY, double factor);
  // Moves the image by (dx, dy) view pixels, as far as the view stays
  // covered where the image is larger than it (a smaller image stays
  // centred on that axis).
  void PanBy(double dx, double dy);

  // View pixels per image pixel.
  double Scale() const { return scale_; }
  // Where the image's top-left corner lies in the view.
  double Left() const { return left_; }
  double Top() const { return top_; }

  // The image pixel under a view point; none outside the image.
  std::optional<TImagePixel> PixelAt(double viewX, double viewY) const;
  // The rectangle of whole pixels from the one under the first point to
  // the one under the second, both included, each point taken to the
  // nearest pixel inside the image.
  TImageRegion RegionBetween(double fromX, double fromY, double toX, double toY) const;

 private:
  double FitScale() const;
  TImagePixel NearestPixel(double viewX, double viewY) const;
  void KeepInView();

  std::int32_t imageWidth_ = 0;
  std::int32_t imageHeight_ = 0;
  int viewWidth_ = 1;
  int viewHeight_ = 1;
  double scale_ = 1;
  double left_ = 0;
  double top_ = 0;
  bool fitted_ = true;
};

}  // namespace mottlex
