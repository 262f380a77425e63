// Turns the rows libpng decodes into gray samples. A PNG is measured when
// every pixel is gray (R = G = B, or a palette entry that is) and fully
// opaque; the first pixel that is not ends the run.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>

#include "AnalysisTypes.h"

namespace mottlex {

struct TPngPixelForm {
  int channels = 1;  // as decoded: palette index or gray, gray + alpha, RGB, RGBA
  bool wide = false;  // 16-bit samples, big-endian as libpng leaves them
  bool alpha = false;  // the last channel is alpha
  bool palette = false;
  // The gray level a tRNS colour makes transparent; -1 when no gray pixel is.
  std::int32_t transparentGray = -1;
  // Per palette index: the gray level, or one of the marks below.
  std::array<std::uint16_t, 256> paletteGray{};
};

inline constexpr std::uint16_t kPaletteColour = 0x100;
inline constexpr std::uint16_t kPaletteTransparent = 0x200;
inline constexpr std::uint16_t kPaletteMissing = 0x400;

// Reads the form from libpng's header information (after png_read_info).
TPngPixelForm DescribePngPixels(png_structp png, png_infop info);

// Converts one decoded row of `width` pixels. Loaded, NotGray, Transparent,
// or CorruptImage for an index past the palette.
TLoadOutcome ConvertPngRow(const TPngPixelForm& form, const std::uint8_t* decoded, std::int32_t width,
                           std::uint16_t* samples);

}  // namespace mottlex
