// The image view of the profile window and its two status lines: shows the
// picture of the last run, zooms with the wheel about the pointer, pans with
// the right or middle button, fits again on a double click, draws a region
// with the left button, colours the tiles of a tile map over the image, and
// says what lies under the pointer (following every change of the view, not
// only the pointer's moves) on one line, a note (why something was refused)
// on the line above.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ImagePicture.h"
#include "ImageViewport.h"
#include "Label.h"
#include "PaintBox.h"
#include "stats/TileMap.h"

namespace mottlex {

class TImagePane {
 public:
  // Takes over the paint box's handlers and the labels' captions: `note`
  // for the note, `status` for what lies under the pointer.
  TImagePane(TPaintBox& view, TLabel& note, TLabel& status);

  // The picture to show (none: a note that there is none), fitted unless it
  // has the size of the one shown before.
  void SetPicture(std::shared_ptr<const TImagePicture> picture);
  const TImagePicture* Picture() const { return picture_.get(); }
  // The region outlined over the image.
  void SetRegion(const std::optional<TImageRegion>& region);
  // The tile map over the image (none: no map); `maxValue` of the samples
  // gives the legend's units.
  void SetTiles(std::shared_ptr<const TTileMap> tiles, std::uint32_t maxValue);
  const TTileMap* Tiles() const { return tiles_.get(); }
  // A note shown on its own line until the next one (empty: none).
  void SetNote(const std::string& note);
  const std::string& Note() const { return note_; }

  // Called with the rectangle the user has drawn, in image pixels (any size).
  std::function<void(const TImageRegion& region)> OnRegionDrawn;

  const TImageViewport& Viewport() const { return viewport_; }
  // "x 1234  y 567  value 40213" for the pixel at (x, y); with a reduced
  // copy, "value ≈ 40213 (mean of 3 x 3)".
  std::string PixelText(std::int32_t x, std::int32_t y) const;
  // What lies under the pointer and the zoom; over a tile of the map, the
  // tile's numbers in place of the pixel and the zoom.
  std::string StatusText() const;

 private:
  std::optional<std::int64_t> TileUnderPointer() const;
  void Paint(QPainter& painter, const QRect& area);
  void MouseDown(TMouseButton button, int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(TMouseButton button, int x, int y);
  void ShowStatus();
  void FollowViewSize();
  void FollowView();

  TPaintBox& view_;
  TLabel& noteLabel_;
  TLabel& status_;
  std::shared_ptr<const TImagePicture> picture_;
  TImageViewport viewport_;
  std::optional<TImageRegion> region_;
  std::shared_ptr<const TTileMap> tiles_;
  std::uint32_t maxValue_ = 0;
  std::string note_;
  std::optional<std::pair<int, int>> pointerAt_;  // where the pointer is in the view; none off it
  std::optional<TImagePixel> pointer_;  // the pixel under the pointer; none off the image

  // A press of the left button that may become a drawn rectangle.
  std::optional<std::pair<int, int>> drawFrom_;
  std::optional<TImageRegion> drawing_;
  // The last point of a pan with the right or middle button.
  std::optional<std::pair<int, int>> panFrom_;
};

}  // namespace mottlex
