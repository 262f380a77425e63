// The image view's arithmetic: fit, zoom about a point and its limits, pans
// that keep the view covered, and rectangles drawn past the image's edge.
#include "ImageViewport.h"

#include <gtest/gtest.h>

namespace mottlex {
namespace {

TImageViewport Fitted(int imageWidth, int imageHeight) {
  TImageViewport view;
  view.SetViewSize(400, 300);
  view.SetImageSize(imageWidth, imageHeight);
  return view;
}

TEST(ImageViewport, FitsTheWholeImageCentredWithItsAspect) {
  const TImageViewport wide = Fitted(800, 200);
  EXPECT_DOUBLE_EQ(wide.Scale(), 0.5);
  EXPECT_DOUBLE_EQ(wide.Left(), 0);
  EXPECT_DOUBLE_EQ(wide.Top(), 100);
  const TImageViewport small = Fitted(40, 60);
  EXPECT_DOUBLE_EQ(small.Scale(), 5);
  EXPECT_DOUBLE_EQ(small.Left(), 100);
}

TEST(ImageViewport, ZoomKeepsThePointUnderThePointerWithinItsLimits) {
  TImageViewport view = Fitted(4000, 3000);  // fitted at 0.1
  view.ZoomAbout(123, 77, 8);
  EXPECT_DOUBLE_EQ(view.Scale(), 0.8);
  ASSERT_TRUE(view.PixelAt(123, 77));
  EXPECT_EQ(view.PixelAt(123, 77)->x, 1230);
  EXPECT_EQ(view.PixelAt(123, 77)->y, 770);
  EXPECT_FALSE(view.Fitted());
  view.ZoomAbout(0, 0, 1000);
  EXPECT_DOUBLE_EQ(view.Scale(), TImageViewport::kMaxScale);
  view.ZoomAbout(0, 0, 1e-9);
  EXPECT_DOUBLE_EQ(view.Scale(), 0.1);  // no smaller than fitted
  TImageViewport small = Fitted(40, 30);  // fitted at 10
  small.ZoomAbout(0, 0, 0.01);
  EXPECT_DOUBLE_EQ(small.Scale(), 1);  // down to one view pixel per pixel
}

TEST(ImageViewport, PansNoFurtherThanTheImageCoversTheView) {
  TImageViewport view = Fitted(4000, 3000);
  view.ZoomAbout(200, 150, 10);  // 4000 x 3000 view pixels
  view.PanBy(1e6, -50);
  EXPECT_DOUBLE_EQ(view.Left(), 0);
  view.PanBy(-1e6, -1e6);
  EXPECT_DOUBLE_EQ(view.Left(), 400 - 4000);
  EXPECT_DOUBLE_EQ(view.Top(), 300 - 3000);
  TImageViewport narrow = Fitted(100, 3000);
  narrow.ZoomAbout(200, 150, 2);  // 20 view pixels wide: stays centred
  narrow.PanBy(90, 0);
  EXPECT_DOUBLE_EQ(narrow.Left(), 190);
}

TEST(ImageViewport, DrawnRectanglesHoldWholePixelsInsideTheImage) {
  const TImageViewport view = Fitted(800, 200);  // 0.5: two pixels a view pixel
  EXPECT_EQ(view.RegionBetween(10, 110, 30.9, 140), (TImageRegion{20, 20, 42, 61}));
  EXPECT_EQ(view.RegionBetween(30.9, 140, 10, 110), (TImageRegion{20, 20, 42, 61}));
  EXPECT_EQ(view.RegionBetween(-50, 90, 1000, 400), (TImageRegion{0, 0, 800, 200}));
  EXPECT_FALSE(view.PixelAt(10, 99.9));
  EXPECT_FALSE(view.PixelAt(400, 150));
}

}  // namespace
}  // namespace mottlex
