// The window's picture of a measured image: a copy small enough to keep and
// draw whatever the image's size, made from the rows as the run reads them
// (never a second decoding of the file). Plain samples; turning them into
// something a screen shows is the window's business.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/RowObserver.h"

namespace mottlex {

// The copy's longer side is at most this many pixels: 32 MiB of samples at
// most, however large the image.
inline constexpr std::int32_t kDisplayLongSide = 4096;

// The whole factor an image is reduced by: the least that brings its longer
// side to at most kDisplayLongSide (1: the image itself).
std::int32_t DisplayFactor(std::int32_t width, std::int32_t height);

// A block of image pixels that one pixel of the copy stands for.
struct TDisplayBlock {
  std::int32_t x = 0;  // top-left image pixel
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t value = 0;  // the mean of its samples, rounded to nearest (halves up)
};

struct TDisplayCopy {
  std::int32_t imageWidth = 0;
  std::int32_t imageHeight = 0;
  int bitsPerSample = 8;
  std::uint32_t maxValue = 255;
  // Lowest and highest sample of the image itself (not of the means).
  std::uint16_t lowest = 0;
  std::uint16_t highest = 0;
  // Each copy pixel is the mean of a factor x factor block of image pixels,
  // the blocks laid from the top-left corner; those at the right and bottom
  // edges may be narrower. Factor 1: every sample as it is.
  std::int32_t factor = 1;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint16_t> samples;  // width x height, top row first

  // The block that image pixel (x, y) lies in, and its value. The pixel must
  // lie inside the image.
  TDisplayBlock BlockAt(std::int32_t x, std::int32_t y) const;
};

// The gray a sample is shown with, 0 black to 255 white: 8-bit images as
// stored; others stretched linearly from the lowest to the highest sample
// of the image (an image of one value: that value's place in 0 .. maxValue).
std::uint8_t DisplayLevel(const TDisplayCopy& copy, std::uint16_t sample);

// An observer that builds the copy from the rows it is shown and hands it to
// `result` once every row has been read.
std::unique_ptr<TRowObserver> DisplayCopyObserver(std::shared_ptr<const TDisplayCopy>& result);

}  // namespace mottlex
