// The measured image as the profile window draws it: the display copy's
// grays, halved again and again so that every zoom draws from a picture at
// most twice the size it is drawn at, with the tile map and the region over
// it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "image/DisplayCopy.h"
#include "image/ImageRegion.h"
#include "stats/TileMap.h"

class QImage;
class QPainter;
class QRect;

namespace mottlex {

class TImagePicture {
 public:
  // Builds the grays (a few tens of milliseconds for the largest copy):
  // made on the run's thread, not the window's.
  explicit TImagePicture(std::shared_ptr<const TDisplayCopy> copy);
  ~TImagePicture();

  const TDisplayCopy& Copy() const { return *copy_; }

  // Draws image pixels [x0, x1) x [y0, y1) (fractions allowed) into the view
  // rectangle from (left, top), `scale` view pixels per image pixel.
  void Paint(QPainter& painter, double scale, double left, double top, double x0, double y0, double x1,
             double y1) const;

 private:
  std::shared_ptr<const TDisplayCopy> copy_;
  // levels_[k]: the copy at 1 / 2^k of its size.
  std::vector<QImage> levels_;
};

// What the image view shows: the picture (none: a note that there is no
// image), where it lies, the tiles coloured over it with their legend in the
// view's top-right corner, and the outlines.
struct TImageScene {
  const TImagePicture* picture = nullptr;
  double scale = 1;  // view pixels per image pixel
  double left = 0;   // where the image's top-left corner lies in the view
  double top = 0;
  std::optional<TImageRegion> region;   // the region set
  std::optional<TImageRegion> drawing;  // the rectangle being drawn
  const TTileMap* tiles = nullptr;      // none: no tile map
  std::uint32_t maxValue = 0;           // of the samples, for the legend's units
};

void PaintImageView(QPainter& painter, const QRect& area, const TImageScene& scene);

}  // namespace mottlex
