/*
 * Renders a display copy as an 8-bit gray image, looking each sample up in a table of levels
 * computed beforehand.
 */
#include "GrayPicture.h"

#include <algorithm>
#include <vector>

namespace mottlex {

QImage GrayPictureOf(const TDisplayCopy& copy) {
  QImage picture(copy.width, copy.height, QImage::Format_Grayscale8);
  // Null when a dimension is zero or the memory cannot be had.
  if (picture.isNull()) return picture;
  // Every sample value through the stretch once.
  std::vector<std::uint8_t> levels(std::size_t{copy.maxValue} + 1);
  for (std::size_t value = 0; value < levels.size(); ++value) {
    levels[value] = DisplayLevel(copy, static_cast<std::uint16_t>(value));
  }
  for (std::int32_t r = 0; r < copy.height; ++r) {
    const std::uint16_t* samples = copy.samples.data() + std::size_t(r) * copy.width;
    uchar* line = picture.scanLine(r);
    // Samples above maxValue take the last level: with maxValue 255, a 300 is drawn as 255.
    for (std::int32_t c = 0; c < copy.width; ++c) line[c] = levels[std::min<std::size_t>(samples[c], levels.size() - 1)];
  }
  return picture;
}

}  // namespace mottlex
