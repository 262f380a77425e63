/*
 * Checks from an image's tags whether it can be read, and records how its samples are laid out,
 * before a pixel is decoded. ReadTiffForm fills a TTiffForm in steps that build on one another:
 * sample kind, then colour model, then extra samples. ReadTiffPalette needs that finished form,
 * since its bit depth gives the size of the colour map. CheckTiffData works from the open file
 * alone and compares the strip or tile table with the file's size. An empty TLoadFailure means
 * success; on a refusal the form may be left partly filled.
 */
#include "decode/TiffForm.h"

#include <algorithm>

namespace mottlex {
namespace {

// More samples per pixel than any gray or RGB image with its alpha and a
// few extra channels needs; a row of them stays small.
constexpr int kMaxSamplesPerPixel = 16;

// The demosaiced camera data of DNG files, which libtiff does not name.
constexpr std::uint16_t kPhotometricLinearRaw = 34892;

// Fits only tags that libtiff returns as a single 16-bit value, because the call is variadic and
// the pointer's type goes unchecked. The result stays 0 when libtiff has neither a value nor a
// default.
std::uint16_t FieldOrDefault(TIFF* tif, ttag_t tag) {
  std::uint16_t value = 0;
  TIFFGetFieldDefaulted(tif, tag, &value);
  return value;
}

bool IsLossyCompression(std::uint16_t compression) {
  return compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG;
}

// The samples: 1-16 bit integers, signed or not; floating point has its own
// refusal.
TLoadFailure ReadSampleKind(TIFF* tif, TTiffForm& form) {
  const std::uint16_t format = FieldOrDefault(tif, TIFFTAG_SAMPLEFORMAT);
  if (format == SAMPLEFORMAT_IEEEFP || format == SAMPLEFORMAT_COMPLEXIEEEFP) return TLoadOutcome::FloatingPointSamples;
  // Untyped samples are read as unsigned, as libtiff does.
  if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_INT && format != SAMPLEFORMAT_VOID) {
    return TLoadOutcome::UnsupportedSamples;
  }
  const std::uint16_t bits = FieldOrDefault(tif, TIFFTAG_BITSPERSAMPLE);
  // The upper bound also keeps a palette's size, 1 << bitsPerSample, at 65536 entries or fewer.
  if (bits < 1 || bits > 16) return TLoadOutcome::UnsupportedSamples;
  form.bitsPerSample = bits;
  form.signedSamples = format == SAMPLEFORMAT_INT;
  return {};
}

// The colour model: gray, palette and RGB are read; the other colour models
// are not gray; the rest (masks, log-encoded luminance) are not integer
// samples we read.
TLoadFailure ReadColourModel(TIFF* tif, TTiffForm& form) {
  std::uint16_t photometric = 0;
  // Read without a default, so an image that lacks the tag is refused rather than taken for gray.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return TLoadOutcome::UnsupportedSamples;
  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
      form.colour = TTiffColour::Gray;
      form.colourSamples = 1;
      return {};
    case PHOTOMETRIC_PALETTE:
      form.colour = TTiffColour::Palette;
      form.colourSamples = 1;
      // A palette sample is an index into the colour map, so a negative one would have no entry.
      // This relies on ReadSampleKind having set signedSamples already.
      if (form.signedSamples) return TLoadOutcome::UnsupportedSamples;
      return {};
    case PHOTOMETRIC_RGB:
      form.colour = TTiffColour::Rgb;
      form.colourSamples = 3;
      return {};
    case PHOTOMETRIC_SEPARATED:
    case PHOTOMETRIC_YCBCR:
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
    case PHOTOMETRIC_CFA:
    case kPhotometricLinearRaw:
      return TLoadOutcome::NotGray;
    default:
      return TLoadOutcome::UnsupportedSamples;
  }
}

// The samples after the colour ones must be the extra samples the file
// names; the first alpha among them is checked, the others are ignored.
TLoadFailure ReadExtraSamples(TIFF* tif, TTiffForm& form) {
  std::uint16_t extraCount = 0;
  std::uint16_t* extraKinds = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
  const int samples = FieldOrDefault(tif, TIFFTAG_SAMPLESPERPIXEL);
  // RGB with one extra sample must declare 3 + 1 = 4 samples; a gray image with 2 samples and no
  // extra kinds is refused, as nothing says what the second one is.
  if (samples != form.colourSamples + extraCount || samples > kMaxSamplesPerPixel) {
    return TLoadOutcome::UnsupportedSamples;
  }
  form.samplesPerPixel = samples;
  // -1 stands for no alpha; otherwise this is the index within the pixel, 3 for RGB whose first
  // extra sample is alpha.
  form.alphaSample = -1;
  for (int extra = 0; extra < extraCount && extraKinds != nullptr; ++extra) {
    if (extraKinds[extra] == EXTRASAMPLE_ASSOCALPHA || extraKinds[extra] == EXTRASAMPLE_UNASSALPHA) {
      form.alphaSample = form.colourSamples + extra;
      break;
    }
  }
  // With one sample per pixel both layouts store the same bytes, so the tag is ignored.
  form.separatePlanes = samples > 1 && FieldOrDefault(tif, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE;
  return {};
}

// Bytes an uncompressed strip or tile must hold.
std::uint64_t UncompressedBytes(TIFF* tif, std::uint32_t piece) {
  // Tiles at the right and bottom edges are padded to full size, so one size holds for all of
  // them; the last strip of a plane may be shorter.
  if (TIFFIsTiled(tif)) return TIFFTileSize64(tif);
  std::uint32_t height = 0;
  std::uint32_t rowsPerStrip = 0;
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  // A missing tag defaults to the largest 32-bit value, meaning one strip for the whole image; the
  // clamp turns that into the image height, and a zero into 1 so the division below is defined.
  rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, std::max<std::uint32_t>(height, 1));
  const std::uint32_t stripsPerPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
  // Separate planes number their strips one plane after another, so the remainder finds the place
  // within a plane. With 100 rows in strips of 32 there are 4 strips per plane; piece 7 is strip 3
  // of the second plane, starts at row 96 and holds 4 rows.
  const std::uint64_t firstRow = std::uint64_t{piece % std::max<std::uint32_t>(stripsPerPlane, 1)} * rowsPerStrip;
  const std::uint64_t rows = std::min<std::uint64_t>(rowsPerStrip, height - std::min<std::uint64_t>(firstRow, height));
  return TIFFVStripSize64(tif, static_cast<std::uint32_t>(rows));
}

}  // namespace

TOrientation TiffOrientation(TIFF* tif) {
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  return OrientationOf(orientation);
}

TLoadFailure ReadTiffForm(TIFF* tif, TTiffForm& form) {
  const std::uint16_t compression = FieldOrDefault(tif, TIFFTAG_COMPRESSION);
  // Tested before the codec check, so JPEG data gets this outcome even where libtiff was built
  // without a JPEG codec.
  if (IsLossyCompression(compression)) return TLoadOutcome::LossyJpeg;
  if (!TIFFIsCODECConfigured(compression)) return TLoadOutcome::UnsupportedCompression;
  if (const TLoadFailure failure = ReadSampleKind(tif, form)) return failure;
  if (const TLoadFailure failure = ReadColourModel(tif, form)) return failure;
  if (const TLoadFailure failure = ReadExtraSamples(tif, form)) return failure;
  form.orientation = TiffOrientation(tif);
  return {};
}

TLoadFailure ReadTiffPalette(TIFF* tif, const TTiffForm& form, std::vector<TPaletteEntry>& entries, int& levelBits) {
  // These arrays belong to libtiff: they must not be freed, and they are copied into entries
  // below.
  std::uint16_t* red = nullptr;
  std::uint16_t* green = nullptr;
  std::uint16_t* blue = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || red == nullptr || green == nullptr ||
      blue == nullptr) {
    return TLoadOutcome::CorruptImage;
  }
  const std::size_t count = std::size_t{1} << form.bitsPerSample;
  bool byteValues = true;
  bool scaledBytes = true;
  // One scale must fit all three channels, so a single value can rule it out: 1000 is above 255
  // and no multiple of 257, which keeps the whole map at 16 bits.
  for (const std::uint16_t* channel : {red, green, blue}) {
    for (std::size_t i = 0; i < count; ++i) {
      byteValues = byteValues && channel[i] <= 0xFF;
      scaledBytes = scaledBytes && channel[i] % 257 == 0;
    }
  }
  // 257 maps 65535 to 255 and 32896 to 128 without remainder. An all-zero map passes both tests
  // and is left undivided, as 8-bit levels.
  const int divisor = !byteValues && scaledBytes ? 257 : 1;
  levelBits = byteValues || scaledBytes ? 8 : 16;
  entries.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    entries[i] = {.red = static_cast<std::uint16_t>(red[i] / divisor),
                  .green = static_cast<std::uint16_t>(green[i] / divisor),
                  .blue = static_cast<std::uint16_t>(blue[i] / divisor)};
  }
  return {};
}

TLoadFailure CheckTiffData(const TTiffFile& file) {
  TIFF* tif = file.Handle();
  const bool uncompressed = FieldOrDefault(tif, TIFFTAG_COMPRESSION) == COMPRESSION_NONE;
  const std::uint32_t pieces = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  for (std::uint32_t piece = 0; piece < pieces; ++piece) {
    const std::uint64_t offset = TIFFGetStrileOffset(tif, piece);
    const std::uint64_t bytes = TIFFGetStrileByteCount(tif, piece);
    if (offset == 0 || bytes == 0) return TLoadOutcome::CorruptImage;
    // Comparing with what remains after the offset avoids a sum that could wrap: in a file of 1000
    // bytes, 200 bytes at offset 900 exceed the 100 left. The first test must come first, or the
    // subtraction would wrap.
    if (offset > file.Size() || bytes > file.Size() - offset) return TLoadOutcome::InputTruncated;
    if (bytes > kMaxTiffBuffer) return TLoadOutcome::UnsupportedSamples;
    // Compressed data has no size known beforehand, so a shortfall there can show only while
    // decoding. Surplus bytes are accepted.
    if (uncompressed && bytes < UncompressedBytes(tif, piece)) return TLoadOutcome::CorruptImage;
  }
  return {};
}

}  // namespace mottlex
