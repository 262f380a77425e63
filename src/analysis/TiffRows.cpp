// Which Tiff images are measured: the first image of the file, gray (one
// unsigned 8- or 16-bit sample) or RGB whose pixels are all gray, in strips
// or tiles, in any lossless compression libtiff decodes.
#include "TiffRows.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "TiffFile.h"
#include "TiffRowReader.h"
#include "TiffRowSource.h"

namespace mottlex {
namespace {

struct TSampleLayout {
  int samplesPerPixel = 1;
  int bitsPerSample = 8;
};

std::uint16_t FieldOrDefault(TIFF* tif, ttag_t tag) {
  std::uint16_t value = 0;
  TIFFGetFieldDefaulted(tif, tag, &value);
  return value;
}

bool IsLossyCompression(std::uint16_t compression) {
  return compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG;
}

TLoadOutcome CheckSampleLayout(TIFF* tif, TSampleLayout& layout) {
  if (IsLossyCompression(FieldOrDefault(tif, TIFFTAG_COMPRESSION))) return TLoadOutcome::LossyJpeg;
  std::uint16_t photometric = 0;
  std::uint16_t extraSamples = 0;
  std::uint16_t* extraKinds = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraSamples, &extraKinds);
  const std::uint16_t bits = FieldOrDefault(tif, TIFFTAG_BITSPERSAMPLE);
  const std::uint16_t samples = FieldOrDefault(tif, TIFFTAG_SAMPLESPERPIXEL);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) ||
      FieldOrDefault(tif, TIFFTAG_SAMPLEFORMAT) != SAMPLEFORMAT_UINT || (bits != 8 && bits != 16) ||
      extraSamples != 0) {
    return TLoadOutcome::UnsupportedSamples;
  }
  const bool gray = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && samples == 1;
  // Separate colour planes would need three strips decoded side by side.
  const bool rgb = photometric == PHOTOMETRIC_RGB && samples == 3 &&
                   FieldOrDefault(tif, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_CONTIG;
  if (!gray && !rgb) return TLoadOutcome::UnsupportedSamples;
  layout.samplesPerPixel = samples;
  layout.bitsPerSample = bits;
  return TLoadOutcome::Loaded;
}

// Every strip or tile must lie inside the file, and fit the buffer libtiff
// may read it into: checked before anything is decoded, so a header that
// promises more than the file holds costs no allocation. (Libtiff itself
// replaces the byte count of a single uncompressed strip that cannot be
// right by the one the image size asks for.)
TLoadOutcome CheckDataExtents(const TTiffFile& file) {
  TIFF* tif = file.Handle();
  const std::uint32_t pieces = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  for (std::uint32_t piece = 0; piece < pieces; ++piece) {
    const std::uint64_t offset = TIFFGetStrileOffset(tif, piece);
    const std::uint64_t bytes = TIFFGetStrileByteCount(tif, piece);
    if (offset > file.Size() || bytes > file.Size() - offset) return TLoadOutcome::InputTruncated;
    if (bytes > kMaxTiffBuffer) return TLoadOutcome::UnsupportedSamples;
  }
  return TLoadOutcome::Loaded;
}

double PixelsPerMetre(TIFF* tif, ttag_t tag, std::uint16_t unit) {
  float resolution = 0;
  if (!TIFFGetField(tif, tag, &resolution) || !std::isfinite(resolution) || resolution <= 0) return 0;
  if (unit == RESUNIT_INCH) return resolution / 0.0254;
  if (unit == RESUNIT_CENTIMETER) return resolution * 100.0;
  return 0;
}

TImageInfo InfoOf(TIFF* tif, std::uint32_t width, std::uint32_t height, const TSampleLayout& layout) {
  TImageInfo info;
  info.width = static_cast<std::int32_t>(width);
  info.height = static_cast<std::int32_t>(height);
  info.bitsPerSample = layout.bitsPerSample;
  info.maxValue = layout.bitsPerSample == 16 ? 65535 : 255;
  // Rows are given in stored order, first row on top; Orientation is not
  // applied. Mirroring changes none of the statistics; the transposed
  // orientations (5-8) would swap the horizontal and vertical results.
  info.bottomUp = false;
  info.morePages = TIFFLastDirectory(tif) == 0;
  const std::uint16_t unit = FieldOrDefault(tif, TIFFTAG_RESOLUTIONUNIT);
  info.pixelsPerMetreX = PixelsPerMetre(tif, TIFFTAG_XRESOLUTION, unit);
  info.pixelsPerMetreY = PixelsPerMetre(tif, TIFFTAG_YRESOLUTION, unit);
  return info;
}

std::int32_t Saturated(std::uint32_t value) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

TLoadResult OpenTiffRows(std::unique_ptr<InputFile> input) {
  TLoadResult result;
  auto file = std::make_unique<TTiffFile>(std::move(input));
  // Libtiff may open a directory whose tail (a link to the next directory,
  // a tag's value) lay past the end of the file; that file was cut all the same.
  if (!file->IsOpen() || file->FailureOutcome() == TLoadOutcome::InputTruncated) {
    result.outcome = file->FailureOutcome();
    return result;
  }
  TIFF* tif = file->Handle();
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  result.sizeRead = true;
  result.width = Saturated(width);
  result.height = Saturated(height);
  TSampleLayout layout;
  result.outcome = CheckStreamedSize(width, height);
  if (result.outcome == TLoadOutcome::Loaded) result.outcome = CheckSampleLayout(tif, layout);
  if (result.outcome == TLoadOutcome::Loaded) result.outcome = CheckDataExtents(*file);
  if (result.outcome != TLoadOutcome::Loaded) return result;

  const TTiffRowShape shape{width, static_cast<std::uint32_t>(layout.samplesPerPixel * layout.bitsPerSample / 8)};
  if (static_cast<std::uint64_t>(TIFFScanlineSize64(tif)) != std::uint64_t{shape.width} * shape.pixelBytes) {
    result.outcome = TLoadOutcome::CorruptImage;
    return result;
  }
  std::unique_ptr<TTiffRowSource> source =
      TIFFIsTiled(tif) ? MakeTileRowSource(*file, shape) : MakeStripRowSource(*file);
  if (source == nullptr) {  // a row of tiles larger than the buffer we allow
    result.outcome = TLoadOutcome::UnsupportedSamples;
    return result;
  }
  const TImageInfo info = InfoOf(tif, width, height, layout);
  result.rows = std::make_unique<TTiffRowReader>(std::move(file), info, layout.samplesPerPixel, std::move(source));
  return result;
}

}  // namespace mottlex
