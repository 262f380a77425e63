/*
 * Turns decoded PNG rows into gray samples in two steps. DescribePngPixels runs once per image and
 * records the channel layout, the transparent gray level and, for a palette, a level or mark per
 * index. ConvertPngRow then uses that form for each row and picks a converter by palette, channel
 * count and sample width. The form has to be taken after libpng's transformations are set, because
 * it must describe the decoded bytes. The samples count only when the outcome is Loaded.
 */
#include "PngPixels.h"

namespace mottlex {
namespace {

template <bool kWide>
std::uint16_t SampleAt(const std::uint8_t* decoded, std::size_t index) {
  if constexpr (kWide) {
    // The high byte comes first whatever the host's byte order: 0x12 then 0x34 gives 0x1234.
    return static_cast<std::uint16_t>(decoded[2 * index] << 8 | decoded[2 * index + 1]);
  } else {
    return decoded[index];
  }
}

// Gray without alpha: the common case, a plain widening copy.
template <bool kWide>
TLoadOutcome ConvertGray(const TPngPixelForm& form, const std::uint8_t* decoded, std::int32_t width,
                         std::uint16_t* samples) {
  for (std::int32_t x = 0; x < width; ++x) samples[x] = SampleAt<kWide>(decoded, static_cast<std::size_t>(x));
  if (form.transparentGray >= 0) {
    for (std::int32_t x = 0; x < width; ++x) {
      if (samples[x] == form.transparentGray) return TLoadOutcome::Transparent;
    }
  }
  return TLoadOutcome::Loaded;
}

// Gray + alpha, RGB and RGBA: colour is checked before alpha.
template <bool kWide>
TLoadOutcome ConvertChannels(const TPngPixelForm& form, const std::uint8_t* decoded, std::int32_t width,
                             std::uint16_t* samples) {
  // RGBA gives 3, so alpha sits at first + 3; gray + alpha gives 1, so the equality loop below
  // does not run.
  const int colourChannels = form.alpha ? form.channels - 1 : form.channels;
  const std::uint16_t opaque = kWide ? 0xFFFF : 0xFF;
  for (std::int32_t x = 0; x < width; ++x) {
    const std::size_t first = static_cast<std::size_t>(x) * form.channels;
    const std::uint16_t gray = SampleAt<kWide>(decoded, first);
    for (int k = 1; k < colourChannels; ++k) {
      if (SampleAt<kWide>(decoded, first + k) != gray) return TLoadOutcome::NotGray;
    }
    if (form.alpha && SampleAt<kWide>(decoded, first + colourChannels) != opaque) return TLoadOutcome::Transparent;
    // Both sides compare as signed integers, so the -1 that stands for no transparent level
    // matches no sample.
    if (gray == form.transparentGray) return TLoadOutcome::Transparent;
    samples[x] = gray;
  }
  return TLoadOutcome::Loaded;
}

TLoadOutcome ConvertPalette(const TPngPixelForm& form, const std::uint8_t* decoded, std::int32_t width,
                            std::uint16_t* samples) {
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint16_t gray = form.paletteGray[decoded[x]];
    // Real levels end at 0xFF and the marks lie above it, so one comparison per pixel covers every
    // refusal. The index is a byte and the table has 256 entries, so the lookup stays in bounds.
    if (gray > 0xFF) {
      if (gray == kPaletteColour) return TLoadOutcome::NotGray;
      if (gray == kPaletteTransparent) return TLoadOutcome::Transparent;
      return TLoadOutcome::CorruptImage;
    }
    samples[x] = gray;
  }
  return TLoadOutcome::Loaded;
}

void DescribePalette(png_structp png, png_infop info, TPngPixelForm& form) {
  // Indices past the palette keep this mark, which makes ConvertPalette return CorruptImage. With
  // 4 entries, index 5 is such a case.
  form.paletteGray.fill(kPaletteMissing);
  png_colorp entries = nullptr;
  int entryCount = 0;
  png_get_PLTE(png, info, &entries, &entryCount);
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
  for (int i = 0; i < entryCount && i < 256; ++i) {
    const png_color& entry = entries[i];
    if (entry.red != entry.green || entry.red != entry.blue) {
      form.paletteGray[i] = kPaletteColour;
    } else if (i < alphaCount && alphas[i] != 0xFF) {
      form.paletteGray[i] = kPaletteTransparent;
    } else {
      form.paletteGray[i] = entry.red;
    }
  }
}

// A tRNS colour matters only when it is gray: no gray pixel has another colour.
std::int32_t TransparentGrayOf(png_structp png, png_infop info, int colourType) {
  png_color_16p colour = nullptr;
  if (png_get_valid(png, info, PNG_INFO_tRNS) == 0 ||
      png_get_tRNS(png, info, nullptr, nullptr, &colour) == 0 || colour == nullptr) {
    return -1;
  }
  if (colourType == PNG_COLOR_TYPE_GRAY) return colour->gray;
  if (colourType == PNG_COLOR_TYPE_RGB && colour->red == colour->green && colour->red == colour->blue) {
    return colour->red;
  }
  return -1;
}

}  // namespace

TPngPixelForm DescribePngPixels(png_structp png, png_infop info) {
  TPngPixelForm form;
  const int colourType = png_get_color_type(png, info);
  form.channels = png_get_channels(png, info);
  form.wide = png_get_bit_depth(png, info) == 16;
  form.alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
  form.palette = colourType == PNG_COLOR_TYPE_PALETTE;
  if (form.palette) {
    DescribePalette(png, info, form);
  } else {
    form.transparentGray = TransparentGrayOf(png, info, colourType);
  }
  return form;
}

TLoadOutcome ConvertPngRow(const TPngPixelForm& form, const std::uint8_t* decoded, std::int32_t width,
                           std::uint16_t* samples) {
  // Palette rows also have one channel, so this test must precede the channel count; otherwise
  // indices would pass as gray levels.
  if (form.palette) return ConvertPalette(form, decoded, width, samples);
  if (form.channels == 1) {
    return form.wide ? ConvertGray<true>(form, decoded, width, samples)
                     : ConvertGray<false>(form, decoded, width, samples);
  }
  return form.wide ? ConvertChannels<true>(form, decoded, width, samples)
                   : ConvertChannels<false>(form, decoded, width, samples);
}

}  // namespace mottlex
