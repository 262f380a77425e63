// TIFF through libtiff: the first image of the file, measured as it is
// displayed: gray, gray-palette or RGB samples of 1 to 16 bits, signed or not,
// with an alpha that must be opaque, in strips or tiles, with the samples of
// a pixel together or in planes of their own, in any lossless compression
// libtiff decodes; turned as its Orientation says. Which images are read is
// decided in TiffForm.cpp, palettes as GrayPalette.h says.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "decode/Decoders.h"
#include "decode/TiffForm.h"

namespace mottlex {
namespace {

// ---- Samples from decoded bytes -------------------------------------------------

// `count` samples of `bits` bits from `bytes`: bytes widened, 16-bit words
// as they are (libtiff has put them in this machine's order), every other
// depth packed from the highest bit of the first byte on.
void UnpackSamples(const std::uint8_t* bytes, std::size_t count, int bits, std::uint16_t* samples) {
  if (bits == 8) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = bytes[i];
    return;
  }
  if (bits == 16) {
    std::memcpy(samples, bytes, count * 2);
    return;
  }
  const std::uint32_t mask = (std::uint32_t{1} << bits) - 1;
  std::uint32_t held = 0;  // bits not yet handed out, in the low end of `buffer`
  std::uint32_t buffer = 0;
  for (std::size_t i = 0; i < count; ++i) {
    while (held < static_cast<std::uint32_t>(bits)) {
      buffer = buffer << 8 | *bytes++;
      held += 8;
    }
    held -= bits;
    samples[i] = static_cast<std::uint16_t>(buffer >> held & mask);
  }
}

// ---- The rows of one plane ------------------------------------------------------
// A plane holds every sample of a pixel together, or one sample of each pixel
// when the image keeps its samples in planes of their own. Rows come top
// first, unpacked.

class TTiffPlaneRows {
 public:
  virtual ~TTiffPlaneRows() = default;
  // Writes the next row's samples (width x samples in the plane).
  virtual TLoadFailure ReadRow(std::uint16_t* samples) = 0;
};

// What a plane's rows hold.
struct TPlaneShape {
  std::uint32_t width = 0;
  int samplesPerPixel = 1;  // in this plane
  int bits = 8;
  std::uint16_t plane = 0;
  std::size_t RowSamples() const { return std::size_t{width} * samplesPerPixel; }
};

// Rows of a stripped plane, decoded by libtiff one scanline at a time.
class TStripPlaneRows final : public TTiffPlaneRows {
 public:
  TStripPlaneRows(const TTiffFile& file, TPlaneShape shape)
      : file_(file), shape_(shape), bytes_(static_cast<std::size_t>(TIFFScanlineSize64(file.Handle()))) {}

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    // 16-bit rows go straight to the samples: libtiff swaps them in place.
    void* into = shape_.bits == 16 ? static_cast<void*>(samples) : bytes_.data();
    if (TIFFReadScanline(file_.Handle(), into, row_, shape_.plane) < 0) return file_.FailureOutcome();
    if (file_.DataEndedEarly()) return TLoadOutcome::CorruptImage;
    if (shape_.bits != 16) UnpackSamples(bytes_.data(), shape_.RowSamples(), shape_.bits, samples);
    ++row_;
    return {};
  }

 private:
  const TTiffFile& file_;
  const TPlaneShape shape_;
  std::vector<std::uint8_t> bytes_;
  std::uint32_t row_ = 0;
};

struct TTileShape {
  std::uint32_t width = 0;
  std::uint32_t length = 0;
  std::size_t bytes = 0;     // a decoded tile
  std::size_t rowBytes = 0;  // one row of a decoded tile
  std::uint32_t across = 0;  // tiles in a row of tiles
};

// Rows of a tiled plane, from one row of tiles decoded at a time.
class TTilePlaneRows final : public TTiffPlaneRows {
 public:
  TTilePlaneRows(const TTiffFile& file, TPlaneShape shape, TTileShape tile)
      : file_(file), shape_(shape), tile_(tile), band_(std::make_unique_for_overwrite<std::uint8_t[]>(tile.bytes * tile.across)) {}

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    const std::uint32_t rowInBand = row_ % tile_.length;
    if (rowInBand == 0 && !DecodeBand()) return file_.FailureOutcome();
    if (file_.DataEndedEarly()) return TLoadOutcome::CorruptImage;
    // Edge tiles contribute only the columns inside the image.
    for (std::uint32_t across = 0; across < tile_.across; ++across) {
      const std::uint32_t column = across * tile_.width;
      const std::uint32_t columns = std::min(tile_.width, shape_.width - column);
      UnpackSamples(band_.get() + across * tile_.bytes + rowInBand * tile_.rowBytes,
                    std::size_t{columns} * shape_.samplesPerPixel, shape_.bits,
                    samples + std::size_t{column} * shape_.samplesPerPixel);
    }
    ++row_;
    return {};
  }

 private:
  // Decodes the row of tiles that holds row_.
  bool DecodeBand() {
    for (std::uint32_t across = 0; across < tile_.across; ++across) {
      const std::uint32_t tile = TIFFComputeTile(file_.Handle(), across * tile_.width, row_, 0, shape_.plane);
      if (TIFFReadEncodedTile(file_.Handle(), tile, band_.get() + across * tile_.bytes,
                              static_cast<tmsize_t>(tile_.bytes)) < 0) {
        return false;
      }
    }
    return true;
  }

  const TTiffFile& file_;
  const TPlaneShape shape_;
  const TTileShape tile_;
  std::unique_ptr<std::uint8_t[]> band_;
  std::uint32_t row_ = 0;
};

// Nothing, or UnsupportedSamples when `planes` rows of tiles would need more
// than kMaxTiffBuffer bytes.
TLoadFailure ReadTileShape(TIFF* tif, std::uint32_t width, std::size_t planes, TTileShape& tile) {
  if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile.width) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile.length) ||
      tile.width == 0 || tile.length == 0) {
    return TLoadOutcome::CorruptImage;
  }
  const std::uint64_t tileBytes = TIFFTileSize64(tif);
  const std::uint64_t across = (std::uint64_t{width} + tile.width - 1) / tile.width;
  if (tileBytes == 0 || tileBytes > kMaxTiffBuffer || tileBytes * across * planes > kMaxTiffBuffer) {
    return TLoadOutcome::UnsupportedSamples;
  }
  tile.bytes = static_cast<std::size_t>(tileBytes);
  tile.rowBytes = static_cast<std::size_t>(TIFFTileRowSize64(tif));
  tile.across = static_cast<std::uint32_t>(across);
  return {};
}

// ---- Gray samples from the pixels -------------------------------------------------

// Where a pixel's samples lie among the unpacked samples of a row.
struct TPixelLayout {
  int stride = 1;         // samples per pixel
  int colourSamples = 1;  // gray, or red, green and blue first
  int alpha = -1;         // the alpha sample; -1: none
  std::uint16_t signFlip = 0;  // the sign bit of signed samples: flipped, it shifts them to 0 .. max
  std::uint16_t maxValue = 255;
};

// The gray of each pixel: NotGray when a pixel's red, green and blue
// differ, Transparent when its alpha is not full (colour is looked at
// first). No branch per pixel: the differences are gathered and looked at
// once per row.
TLoadFailure GrayOfPixels(const std::uint16_t* pixels, std::int32_t width, const TPixelLayout& layout,
                          std::uint16_t* samples) {
  unsigned colour = 0;
  unsigned translucent = 0;
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint16_t* pixel = pixels + static_cast<std::size_t>(x) * layout.stride;
    const std::uint16_t gray = pixel[0];
    if (layout.colourSamples == 3) colour |= static_cast<unsigned>(pixel[1] ^ gray) | (pixel[2] ^ gray);
    if (layout.alpha >= 0) translucent |= static_cast<unsigned>(pixel[layout.alpha] ^ layout.signFlip ^ layout.maxValue);
    samples[x] = gray ^ layout.signFlip;
  }
  if (colour != 0) return TLoadOutcome::NotGray;
  if (translucent != 0) return TLoadOutcome::Transparent;
  return {};
}

// ---- The stored rows ---------------------------------------------------------------

// The image's rows as stored, top first, each left to right; one gray
// sample per pixel (for a palette image, the index).
class TTiffStoredRows final : public TRowReader {
 public:
  TTiffStoredRows(std::vector<std::unique_ptr<TTiffFile>> files, const TImageInfo& info, TPixelLayout layout,
                  bool separatePlanes)
      : files_(std::move(files)), info_(info), layout_(layout), separatePlanes_(separatePlanes) {
    direct_ = layout.stride == 1 && layout.signFlip == 0;
    const auto width = static_cast<std::size_t>(info_.width);
    if (!direct_) pixels_.resize(width * layout.stride);
    if (separatePlanes_) planeRow_.resize(width);
  }

  void AddPlane(std::unique_ptr<TTiffPlaneRows> plane) { planes_.push_back(std::move(plane)); }

  const TImageInfo& Info() const override { return info_; }

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    if (direct_) return planes_[0]->ReadRow(samples);
    if (const TLoadFailure failure = separatePlanes_ ? ReadPlanesSideBySide() : planes_[0]->ReadRow(pixels_.data())) {
      return failure;
    }
    return GrayOfPixels(pixels_.data(), info_.width, layout_, samples);
  }

 private:
  TLoadFailure ReadPlanesSideBySide() {
    for (std::size_t k = 0; k < planes_.size(); ++k) {
      if (const TLoadFailure failure = planes_[k]->ReadRow(planeRow_.data())) return failure;
      for (std::size_t x = 0; x < planeRow_.size(); ++x) pixels_[x * layout_.stride + k] = planeRow_[x];
    }
    return {};
  }

  std::vector<std::unique_ptr<TTiffFile>> files_;  // outlive planes_, which read them
  std::vector<std::unique_ptr<TTiffPlaneRows>> planes_;
  TImageInfo info_;
  TPixelLayout layout_;
  bool separatePlanes_;
  bool direct_ = false;                // one unsigned sample per pixel: straight to the samples
  std::vector<std::uint16_t> pixels_;  // one row's samples, interleaved
  std::vector<std::uint16_t> planeRow_;
};

// The planes read: all samples together, or, in separate planes, the colour
// samples and the alpha (the other extra samples are left unread).
std::vector<std::uint16_t> PlanesRead(const TTiffForm& form) {
  if (!form.separatePlanes) return {0};
  std::vector<std::uint16_t> planes;
  for (int k = 0; k < form.colourSamples; ++k) planes.push_back(static_cast<std::uint16_t>(k));
  if (form.alphaSample >= 0) planes.push_back(static_cast<std::uint16_t>(form.alphaSample));
  return planes;
}

TPixelLayout PixelLayoutOf(const TTiffForm& form) {
  TPixelLayout layout;
  const std::vector<std::uint16_t> planes = PlanesRead(form);
  layout.stride = form.separatePlanes ? static_cast<int>(planes.size()) : form.samplesPerPixel;
  layout.colourSamples = form.colourSamples;
  layout.alpha = form.alphaSample < 0 ? -1 : form.separatePlanes ? form.colourSamples : form.alphaSample;
  layout.signFlip = form.signedSamples ? static_cast<std::uint16_t>(1U << (form.bitsPerSample - 1)) : 0;
  layout.maxValue = static_cast<std::uint16_t>((1U << form.bitsPerSample) - 1);
  return layout;
}

// The stored rows of `file`; a stripped image in separate planes reads each
// plane through a handle of its own, so that no strip is decoded twice.
TLoadFailure OpenStoredRows(std::unique_ptr<TTiffFile> file, const TTiffForm& form, const TImageInfo& info,
                            std::unique_ptr<TRowReader>& rows) {
  const std::vector<std::uint16_t> planes = PlanesRead(form);
  TPlaneShape shape{.width = static_cast<std::uint32_t>(info.width),
                    .samplesPerPixel = form.separatePlanes ? 1 : form.samplesPerPixel,
                    .bits = form.bitsPerSample};
  const bool tiled = TIFFIsTiled(file->Handle());
  TTileShape tile;
  if (tiled) {
    if (const TLoadFailure failure = ReadTileShape(file->Handle(), shape.width, planes.size(), tile)) return failure;
  }
  std::vector<std::unique_ptr<TTiffFile>> files;
  files.push_back(std::move(file));
  for (std::size_t k = 1; k < planes.size() && !tiled; ++k) {
    files.push_back(files.front()->Reopen());
    if (!files.back()->IsOpen()) return TLoadOutcome::InputNotOpened;
  }
  std::vector<std::unique_ptr<TTiffPlaneRows>> sources;
  for (std::size_t k = 0; k < planes.size(); ++k) {
    shape.plane = planes[k];
    if (tiled) {
      sources.push_back(std::make_unique<TTilePlaneRows>(*files.front(), shape, tile));
    } else {
      sources.push_back(std::make_unique<TStripPlaneRows>(*files[k], shape));
    }
  }
  auto stored = std::make_unique<TTiffStoredRows>(std::move(files), info, PixelLayoutOf(form), form.separatePlanes);
  for (auto& source : sources) stored->AddPlane(std::move(source));
  rows = std::move(stored);
  return {};
}

// ---- The image --------------------------------------------------------------------

// Libtiff's idea of a row must be ours, or the buffers would not fit.
TLoadFailure CheckScanline(TIFF* tif, std::uint32_t width, const TTiffForm& form) {
  const std::uint64_t samples = std::uint64_t{width} * (form.separatePlanes ? 1 : form.samplesPerPixel);
  const std::uint64_t bytes = (samples * form.bitsPerSample + 7) / 8;
  if (static_cast<std::uint64_t>(TIFFScanlineSize64(tif)) != bytes) return TLoadOutcome::CorruptImage;
  return {};
}

double PixelsPerMetre(TIFF* tif, ttag_t tag, std::uint16_t unit) {
  float resolution = 0;
  if (!TIFFGetField(tif, tag, &resolution) || !std::isfinite(resolution) || resolution <= 0) return 0;
  if (unit == RESUNIT_INCH) return resolution / 0.0254;
  if (unit == RESUNIT_CENTIMETER) return resolution * 100.0;
  return 0;
}

// The stored picture's description; the orientation is applied after.
TImageInfo StoredInfoOf(TIFF* tif, std::uint32_t width, std::uint32_t height, const TTiffForm& form) {
  TImageInfo info;
  info.width = static_cast<std::int32_t>(width);
  info.height = static_cast<std::int32_t>(height);
  info.bitsPerSample = form.bitsPerSample;
  info.maxValue = (std::uint32_t{1} << form.bitsPerSample) - 1;
  info.signedSamples = form.signedSamples;
  std::uint16_t unit = RESUNIT_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  info.pixelsPerMetreX = PixelsPerMetre(tif, TIFFTAG_XRESOLUTION, unit);
  info.pixelsPerMetreY = PixelsPerMetre(tif, TIFFTAG_YRESOLUTION, unit);
  return info;
}

std::int32_t Saturated(std::uint32_t value) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// Everything decided before a row is read: nothing, or the refusal.
TLoadFailure CheckImage(const TTiffFile& file, std::uint32_t width, std::uint32_t height, TTiffForm& form,
                        std::vector<TPaletteEntry>& palette, int& levelBits) {
  TIFF* tif = file.Handle();
  if (const TLoadFailure failure = CheckStreamedSize(width, height)) return failure;
  if (const TLoadFailure failure = ReadTiffForm(tif, form)) return failure;
  levelBits = form.bitsPerSample;
  if (form.colour == TTiffColour::Palette) {
    if (const TLoadFailure failure = ReadTiffPalette(tif, form, palette, levelBits)) return failure;
  }
  const int bits = std::max(form.bitsPerSample, levelBits);
  if (const TLoadFailure failure = CheckTurnable(form.orientation, width, height, (std::uint32_t{1} << bits) - 1)) {
    return failure;
  }
  if (const TLoadFailure failure = CheckTiffData(file)) return failure;
  return CheckScanline(tif, width, form);
}

}  // namespace

TLoadResult OpenTiffRows(std::unique_ptr<TInputFile> input) {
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
  // The size shown is the displayed picture's.
  const bool swapped = SwapsSides(TiffOrientation(tif));
  result.sizeRead = true;
  result.width = Saturated(swapped ? height : width);
  result.height = Saturated(swapped ? width : height);

  TTiffForm form;
  std::vector<TPaletteEntry> paletteEntries;
  int levelBits = 8;
  TLoadFailure failure = CheckImage(*file, width, height, form, paletteEntries, levelBits);
  TImageInfo info = StoredInfoOf(tif, width, height, form);
  if (!failure) info.pageCount = file->PageCount();
  std::unique_ptr<TRowReader> rows;
  if (!failure) failure = OpenStoredRows(std::move(file), form, info, rows);
  if (failure) {
    result.outcome = *failure;
    return result;
  }
  if (form.colour == TTiffColour::Palette) {
    rows = PaletteLevelRows(std::move(rows), TGrayPalette(paletteEntries, form.bitsPerSample, levelBits));
  }
  rows = OrientedRows(std::move(rows), form.orientation);
  result.outcome = TLoadOutcome::Loaded;
  result.info = rows->Info();
  result.rows = std::move(rows);
  return result;
}

}  // namespace mottlex
