/*
 * Turns the paint box's mouse, resize and paint events into changes of a viewport and of the state
 * drawn over the picture. Handlers first pass the view's current size to the viewport, then zoom,
 * pan or draw through it, and finally repaint and rewrite the status line. The pointer is held
 * twice: as a point of the view, which outlasts a zoom, and as the image pixel worked out from it,
 * which must be recomputed whenever the viewport changes. A drawn rectangle lives here only while
 * the button is down; the finished one goes out through OnRegionDrawn.
 */
#include "ImagePane.h"

#include <cmath>
#include <cstdlib>

#include "output/FixedDecimal.h"
#include "TileText.h"

namespace mottlex {
namespace {

// A wheel notch zooms by this factor.
constexpr double kZoomPerNotch = 1.25;
// A left press that moves less than this many view pixels is a click, not a
// rectangle.
constexpr int kDragThreshold = 3;

const char* const kGap = "   ";

// Below 10 % one decimal is kept, so that a scale of 0.042 reads 4.2 and not 4.
std::string ZoomText(double scale) {
  const double percent = scale * 100;
  return "zoom " + FixedDecimal(percent, percent < 10 ? 1 : 0) + " %";
}

}  // namespace

// The handlers capture this object, so it must stay at its address for as long as the paint box
// can raise events.
TImagePane::TImagePane(TPaintBox& view, TLabel& note, TLabel& status)
    : view_(view), noteLabel_(note), status_(status) {
  viewport_.SetViewSize(view_.Width(), view_.Height());
  view_.OnPaint = [this](QPainter& painter, const QRect& area) { Paint(painter, area); };
  view_.OnMouseDown = [this](TObject*, TMouseButton button, int x, int y) { MouseDown(button, x, y); };
  view_.OnMouseMove = [this](TObject*, int x, int y) { MouseMove(x, y); };
  view_.OnMouseUp = [this](TObject*, TMouseButton button, int x, int y) { MouseUp(button, x, y); };
  view_.OnMouseWheel = [this](TObject*, double steps, int x, int y) {
    FollowViewSize();
    // The power makes opposite turns cancel and allows part notches: two steps up give 1.5625, one
    // step down 0.8, zero steps 1.
    viewport_.ZoomAbout(x, y, std::pow(kZoomPerNotch, steps));
    FollowView();
  };
  view_.OnDblClick = [this](TObject*) {
    viewport_.Fit();
    FollowView();
  };
  view_.OnResize = [this](TObject*) {
    FollowViewSize();
    FollowView();
  };
  view_.OnMouseLeave = [this](TObject*) {
    pointerAt_.reset();
    FollowView();
  };
  ShowStatus();
}

// An image of the same size as the one shown (the same scan measured again)
// keeps the zoom and position; any other is fitted.
void TImagePane::SetPicture(std::shared_ptr<const TImagePicture> picture) {
  // False when either picture is missing, so the first picture and the removal of one both reset
  // the viewport.
  const bool sameSize = picture && picture_ && picture->Copy().imageWidth == picture_->Copy().imageWidth &&
                        picture->Copy().imageHeight == picture_->Copy().imageHeight;
  picture_ = std::move(picture);
  FollowViewSize();
  if (!sameSize) {
    viewport_.SetImageSize(picture_ ? picture_->Copy().imageWidth : 0, picture_ ? picture_->Copy().imageHeight : 0);
  }
  // A press begun on the previous picture is given up; releasing the button then finds no start
  // point and reports no region.
  drawFrom_.reset();
  drawing_.reset();
  // A cross over an image: the left button draws.
  view_.SetCursor(picture_ ? TCursor::crCross : TCursor::crDefault);
  FollowView();
}

void TImagePane::SetRegion(const std::optional<TImageRegion>& region) {
  region_ = region;
  view_.Invalidate();
}

void TImagePane::SetTiles(std::shared_ptr<const TTileMap> tiles, std::uint32_t maxValue) {
  tiles_ = std::move(tiles);
  maxValue_ = maxValue;
  view_.Invalidate();
  // The tile's text may replace the pixel's, or the other way round, without the pointer having
  // moved.
  ShowStatus();
}

void TImagePane::SetNote(const std::string& note) {
  note_ = note;
  ShowStatus();
}

std::string TImagePane::PixelText(std::int32_t x, std::int32_t y) const {
  std::string text = "x " + std::to_string(x) + "  y " + std::to_string(y) + "  value ";
  if (!picture_) return text;
  // With a reduced copy one stored value stands for a block of image pixels; only a 1 x 1 block
  // gives the exact value.
  const TDisplayBlock block = picture_->Copy().BlockAt(x, y);
  if (block.width == 1 && block.height == 1) return text + std::to_string(block.value);
  return text + "\u2248 " + std::to_string(block.value) + " (mean of " + std::to_string(block.width) + " x " +
         std::to_string(block.height) + ")";
}

// Answers none without a map or with the pointer off the image; a value therefore also tells
// StatusText that the map may be dereferenced.
std::optional<std::int64_t> TImagePane::TileUnderPointer() const {
  if (!tiles_ || !pointer_) return std::nullopt;
  return TileAt(*tiles_, pointer_->x, pointer_->y);
}

std::string TImagePane::StatusText() const {
  std::string text;
  // A tile's numbers take the room of the pixel's and the zoom.
  const std::optional<std::int64_t> tile = TileUnderPointer();
  const std::string pointer = tile ? TileText(*tiles_, *tile)
                              : pointer_ ? PixelText(pointer_->x, pointer_->y)
                                         : std::string();
  const std::string zoom = picture_ && !tile ? ZoomText(viewport_.Scale()) : std::string();
  for (const std::string& part : {pointer, zoom}) {
    if (part.empty()) continue;
    text += (text.empty() ? "" : kGap) + part;
  }
  return text;
}

void TImagePane::ShowStatus() {
  noteLabel_.SetCaption(note_);
  status_.SetCaption(StatusText());
}

// The view follows the window's size; the viewport learns it before use.
void TImagePane::FollowViewSize() { viewport_.SetViewSize(view_.Width(), view_.Height()); }

// After any change of what the view shows or where: painted anew, and the
// pixel under a pointer that has not moved told again.
void TImagePane::FollowView() {
  // Worked out from the view point again, since the same point lies over another pixel after a
  // zoom, a resize or a new picture.
  pointer_ = picture_ && pointerAt_ ? viewport_.PixelAt(pointerAt_->first, pointerAt_->second) : std::nullopt;
  view_.Invalidate();
  ShowStatus();
}

void TImagePane::Paint(QPainter& painter, const QRect& area) {
  FollowViewSize();
  TImageScene scene;
  scene.picture = picture_.get();
  scene.scale = viewport_.Scale();
  scene.left = viewport_.Left();
  scene.top = viewport_.Top();
  scene.region = region_;
  scene.drawing = drawing_;
  scene.tiles = tiles_.get();
  scene.maxValue = maxValue_;
  PaintImageView(painter, area, scene);
}

void TImagePane::MouseDown(TMouseButton button, int x, int y) {
  FollowViewSize();
  if (!picture_) return;
  // Left starts a possible rectangle; each other button starts a pan.
  if (button == TMouseButton::mbLeft) {
    drawFrom_ = {x, y};
    drawing_.reset();
  } else {
    panFrom_ = {x, y};
    view_.SetCursor(TCursor::crSizeAll);
  }
}

void TImagePane::MouseMove(int x, int y) {
  FollowViewSize();
  if (panFrom_) {
    viewport_.PanBy(x - panFrom_->first, y - panFrom_->second);
    // The start moves along with the pointer, so each event pans by the latest step only and not
    // by the whole distance again.
    panFrom_ = {x, y};
    view_.Invalidate();
  }
  // The threshold counts only until the rectangle exists: from a press at (100, 100), a move to
  // (102, 102) draws nothing and one to (103, 100) begins it. After that it may shrink back to a
  // single pixel.
  if (drawFrom_ && (drawing_ || std::abs(x - drawFrom_->first) >= kDragThreshold ||
                    std::abs(y - drawFrom_->second) >= kDragThreshold)) {
    drawing_ = viewport_.RegionBetween(drawFrom_->first, drawFrom_->second, x, y);
    view_.Invalidate();
  }
  pointerAt_ = {x, y};
  pointer_ = picture_ ? viewport_.PixelAt(x, y) : std::nullopt;
  ShowStatus();
}

void TImagePane::MouseUp(TMouseButton button, int x, int y) {
  if (button != TMouseButton::mbLeft) {
    panFrom_.reset();
    view_.SetCursor(picture_ ? TCursor::crCross : TCursor::crDefault);
    return;
  }
  if (!drawFrom_) return;
  // Takes the rectangle up to the point of release, which may differ from the last move reported.
  MouseMove(x, y);
  // Copied out and cleared before the callback, so that a handler which calls back into the pane
  // finds no drawing in progress.
  const std::optional<TImageRegion> drawn = drawing_;
  drawFrom_.reset();
  drawing_.reset();
  view_.Invalidate();
  if (drawn && OnRegionDrawn) OnRegionDrawn(*drawn);
}

}  // namespace mottlex
