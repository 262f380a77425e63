// A rectangle of an image to measure instead of the whole of it, and the
// row readers that deliver only its samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/ImageStore.h"
#include "image/RowReader.h"
#include "Outcomes.h"

namespace mottlex {

// In pixels, origin at the top-left corner of the picture as it is displayed,
// whatever the file's row order.
struct TImageRegion {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const TImageRegion&) const = default;
};

// "X,Y,W,H" as the command line and the table write it.
std::string RegionText(const TImageRegion& region);

// Nothing when `region` lies inside a width x height image and is at least
// 11 x 11; otherwise RegionOutside or RegionTooSmall.
TLoadFailure CheckRegion(const TImageRegion& region, std::int32_t width, std::int32_t height);

// The rows of an image in the store (bottom line of the picture first, or
// the top line first when asked for), as a row reader; the store must
// outlive it. `info` describes the image (its size, bits and resolution).
std::unique_ptr<TRowReader> StoreRows(const TGrayImage& image, const TImageInfo& info, bool topLineFirst = false);

// Only `region` of `rows` (checked with CheckRegion first), in the same row
// and column order as `rows`.
std::unique_ptr<TRowReader> RegionRows(std::unique_ptr<TRowReader> rows, const TImageRegion& region);

}  // namespace mottlex
