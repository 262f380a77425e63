// TIFF through libtiff: the first image of the file, measured as it is
// displayed: gray, gray-palette or RGB samples of 1 to 16 bits, signed or not,
// with an alpha that must be opaque, in strips or tiles, with the samples of
// a pixel together or in planes of their own, in any lossless compression
// libtiff decodes; turned as its Orientation says. Which images are read is
// decided under "Which images are measured" below, palettes as GrayPalette.h
// says. libtiff's types stay in this file.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Outcomes.h"
#include "decode/Decoders.h"
#include "decode/GrayPalette.h"
#include "decode/InputFile.h"
#include "image/OrientedRows.h"

namespace mottlex {

// ==== The libtiff handle ========================================================
// A libtiff handle on one of our input files: libtiff reads through our own
// stream (never a path or a FILE*), its messages go nowhere, its
// allocations are capped.

// Largest single buffer a TIFF read may need: ours for a row of tiles, or
// libtiff's for one compressed strip or tile.
inline constexpr std::uint64_t kMaxTiffBuffer = std::uint64_t{64} << 20;

// Where libtiff reads, and what it noticed on the way.
struct TTiffStream {
  explicit TTiffStream(std::unique_ptr<TInputFile> file) : bytes(std::move(file)) {}
  TByteStream bytes;
  bool readPastEnd = false;  // libtiff asked for bytes beyond the end
  bool dataEndedEarly = false;  // a decoder warned that its data ended before its rows did
};

class TTiffFile {
 public:
  explicit TTiffFile(std::unique_ptr<TInputFile> file);
  ~TTiffFile();
  TTiffFile(const TTiffFile&) = delete;
  TTiffFile& operator=(const TTiffFile&) = delete;

  // False when libtiff could not read the header and first directory.
  bool IsOpen() const { return handle_ != nullptr; }
  TIFF* Handle() const { return handle_; }
  std::uint64_t Size() const { return stream_.bytes.File().Size(); }

  // The same file opened once more, its first directory read anew: a
  // second reader with a position of its own.
  std::unique_ptr<TTiffFile> Reopen() const;

  // The outcome of a failed libtiff call: the file ended before data libtiff
  // asked for, or the data itself is bad.
  TLoadOutcome FailureOutcome() const {
    return stream_.readPastEnd ? TLoadOutcome::InputTruncated : TLoadOutcome::CorruptImage;
  }

  // True once a decoder found its data ending before the rows it must fill
  // (fax data): libtiff then fills them with white and only warns.
  bool DataEndedEarly() const { return stream_.dataEndedEarly; }

  // The images the file holds, by following the directories' links. A link
  // past the end only ends the count: it says nothing of the first image.
  int PageCount() {
    const bool readPastEnd = stream_.readPastEnd;
    const int count = std::max<int>(1, TIFFNumberOfDirectories(handle_));
    stream_.readPastEnd = readPastEnd;
    return count;
  }

 private:
  TTiffStream stream_;
  TIFF* handle_ = nullptr;
};

namespace {

// A strip or tile of kMaxTiffBuffer bytes, with room for libtiff's rounding.
constexpr tmsize_t kLibtiffAllocationCap = static_cast<tmsize_t>(kMaxTiffBuffer + (std::uint64_t{1} << 20));

TTiffStream& StreamOf(thandle_t handle) { return *static_cast<TTiffStream*>(handle); }

tmsize_t ReadStream(thandle_t handle, void* buffer, tmsize_t count) {
  TTiffStream& stream = StreamOf(handle);
  if (count <= 0) return 0;
  const std::size_t wanted = static_cast<std::size_t>(count);
  const std::size_t got = stream.bytes.Read(buffer, wanted);
  if (got < wanted) stream.readPastEnd = true;
  return static_cast<tmsize_t>(got);
}

tmsize_t RefuseWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekStream(thandle_t handle, toff_t offset, int whence) {
  TByteStream& bytes = StreamOf(handle).bytes;
  switch (whence) {
    case SEEK_SET:
      bytes.Seek(offset);
      break;
    case SEEK_CUR:
      bytes.Seek(bytes.Position() + offset);
      break;
    case SEEK_END:
      bytes.Seek(bytes.File().Size() + offset);
      break;
    default:
      return static_cast<toff_t>(-1);
  }
  return bytes.Position();
}

int CloseNothing(thandle_t) { return 0; }

toff_t SizeOfStream(thandle_t handle) { return StreamOf(handle).bytes.File().Size(); }

// The file is never mapped: every read goes through ReadStream, which notices
// a read past the end.
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

// Returning 1 tells libtiff the message is handled, so it reaches no global
// handler and never stderr.
int DropMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The fax decoders (modules "Fax3Decode1D", "Fax3Decode2D", "Fax4Decode",
// "Fax3DecodeRLE") only warn when their data ends early or a line comes out
// short, and fill the rest with white: pixels the file does not hold.
int NoteWarning(TIFF*, void* stream, const char* module, const char*, va_list) {
  if (module != nullptr && std::strncmp(module, "Fax", 3) == 0) static_cast<TTiffStream*>(stream)->dataEndedEarly = true;
  return 1;
}

// Libtiff's default global handlers print to stderr; a few paths may still
// report through them, so they are silenced too (process-wide, once).
void SilenceGlobalHandlers() {
  static const bool silenced = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)silenced;
}

}  // namespace

TTiffFile::TTiffFile(std::unique_ptr<TInputFile> file) : stream_(std::move(file)) {
  SilenceGlobalHandlers();
  if (!stream_.bytes.File().IsOpen()) return;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kLibtiffAllocationCap);
  TIFFOpenOptionsSetErrorHandlerExtR(options, DropMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, NoteWarning, &stream_);
  // "r": read only; strip chopping (libtiff's default) splits one large
  // uncompressed strip into small ones.
  handle_ = TIFFClientOpenExt("input", "r", &stream_, ReadStream, RefuseWrite, SeekStream, CloseNothing,
                              SizeOfStream, MapNothing, UnmapNothing, options);
  TIFFOpenOptionsFree(options);
}

TTiffFile::~TTiffFile() {
  if (handle_ != nullptr) TIFFClose(handle_);
}

std::unique_ptr<TTiffFile> TTiffFile::Reopen() const {
  return std::make_unique<TTiffFile>(stream_.bytes.File().Duplicate());
}

// ==== Which images are measured =================================================
// Which TIFF images are measured: the rules on the first directory's fields
// that decide, before any pixel is decoded, whether and how an image is read.

enum class TTiffColour {
  Gray,     // MinIsBlack or MinIsWhite: the stored values (inverting changes no statistic)
  Palette,  // indices into the ColorMap
  Rgb,      // measured where every pixel is gray
};

// How the samples of an accepted image are stored.
struct TTiffForm {
  TTiffColour colour = TTiffColour::Gray;
  int bitsPerSample = 8;  // 1 to 16, integers
  bool signedSamples = false;
  int samplesPerPixel = 1;  // extra samples included
  int colourSamples = 1;    // 1, or 3 for RGB
  int alphaSample = -1;     // which sample is alpha; -1: none (other extra samples are ignored)
  bool separatePlanes = false;  // each sample in a plane of its own
  TOrientation orientation = TOrientation::TopLeft;
};

// The first directory's orientation; 1 unless it states 2 to 8.
TOrientation TiffOrientation(TIFF* tif);

// Reads the form of the first image, or the reason it is not measured, in
// this order: JPEG compression (lossy), a compression libtiff cannot decode,
// floating-point samples, samples other than 1-16 bit integers, a colour
// model other than gray, palette or RGB (not gray), extra samples that do
// not add up.
TLoadFailure ReadTiffForm(TIFF* tif, TTiffForm& form);

// The palette of a Palette image: its ColorMap's entries as 8-bit levels when
// the map is an 8-bit one (every value at most 255, or every one a multiple
// of 257, or every one a multiple of 256), else as 16-bit levels.
// CorruptImage when the map cannot be read.
TLoadFailure ReadTiffPalette(TIFF* tif, const TTiffForm& form, std::vector<TPaletteEntry>& entries, int& levelBits);

// Checked before anything is decoded, so that pixels the file does not hold
// are never invented and a header that promises more than the file holds
// costs no allocation: every strip or tile has an offset and a byte count
// (CorruptImage when either is 0), lies inside the file (InputTruncated
// otherwise), fits the buffer libtiff may read it into, and, uncompressed,
// holds all the samples it stands for (CorruptImage). Libtiff itself
// replaces the byte count of a single uncompressed strip that cannot be
// right by the one the image size asks for.
TLoadFailure CheckTiffData(const TTiffFile& file);

namespace {

// More samples per pixel than any gray or RGB image with its alpha and a
// few extra channels needs; a row of them stays small.
constexpr int kMaxSamplesPerPixel = 16;

// The demosaiced camera data of DNG files, which libtiff does not name.
constexpr std::uint16_t kPhotometricLinearRaw = 34892;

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
  if (samples != form.colourSamples + extraCount || samples > kMaxSamplesPerPixel) {
    return TLoadOutcome::UnsupportedSamples;
  }
  form.samplesPerPixel = samples;
  form.alphaSample = -1;
  for (int extra = 0; extra < extraCount && extraKinds != nullptr; ++extra) {
    if (extraKinds[extra] == EXTRASAMPLE_ASSOCALPHA || extraKinds[extra] == EXTRASAMPLE_UNASSALPHA) {
      form.alphaSample = form.colourSamples + extra;
      break;
    }
  }
  form.separatePlanes = samples > 1 && FieldOrDefault(tif, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE;
  return {};
}

// Bytes an uncompressed strip or tile must hold.
std::uint64_t UncompressedBytes(TIFF* tif, std::uint32_t piece) {
  if (TIFFIsTiled(tif)) return TIFFTileSize64(tif);
  std::uint32_t height = 0;
  std::uint32_t rowsPerStrip = 0;
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, std::max<std::uint32_t>(height, 1));
  const std::uint32_t stripsPerPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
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
  if (IsLossyCompression(compression)) return TLoadOutcome::LossyJpeg;
  if (!TIFFIsCODECConfigured(compression)) return TLoadOutcome::UnsupportedCompression;
  if (const TLoadFailure failure = ReadSampleKind(tif, form)) return failure;
  if (const TLoadFailure failure = ReadColourModel(tif, form)) return failure;
  if (const TLoadFailure failure = ReadExtraSamples(tif, form)) return failure;
  form.orientation = TiffOrientation(tif);
  return {};
}

TLoadFailure ReadTiffPalette(TIFF* tif, const TTiffForm& form, std::vector<TPaletteEntry>& entries, int& levelBits) {
  std::uint16_t* red = nullptr;
  std::uint16_t* green = nullptr;
  std::uint16_t* blue = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || red == nullptr || green == nullptr ||
      blue == nullptr) {
    return TLoadOutcome::CorruptImage;
  }
  const std::size_t count = std::size_t{1} << form.bitsPerSample;
  // 8-bit levels written as they are, widened to 16 bits (level x 257, as
  // 255 becomes 65535) or shifted up (level x 256, as some writers store
  // them): every entry of the map must agree.
  bool byteValues = true;
  bool widenedBytes = true;
  bool shiftedBytes = true;
  for (const std::uint16_t* channel : {red, green, blue}) {
    for (std::size_t i = 0; i < count; ++i) {
      byteValues = byteValues && channel[i] <= 0xFF;
      widenedBytes = widenedBytes && channel[i] % 257 == 0;
      shiftedBytes = shiftedBytes && channel[i] % 256 == 0;
    }
  }
  const int divisor = byteValues ? 1 : widenedBytes ? 257 : shiftedBytes ? 256 : 1;
  levelBits = byteValues || widenedBytes || shiftedBytes ? 8 : 16;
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
    if (offset > file.Size() || bytes > file.Size() - offset) return TLoadOutcome::InputTruncated;
    if (bytes > kMaxTiffBuffer) return TLoadOutcome::UnsupportedSamples;
    if (uncompressed && bytes < UncompressedBytes(tif, piece)) return TLoadOutcome::CorruptImage;
  }
  return {};
}

// ==== Rows =====================================================================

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

// Libtiff names itself first: "LIBTIFF, Version 4.5.0\nCopyright ...".
std::string TiffLibraryVersion() {
  const std::string text = TIFFGetVersion();
  const std::string lead = "Version ";
  const std::size_t start = text.find(lead);
  if (start == std::string::npos) return text.substr(0, text.find('\n'));
  const std::size_t from = start + lead.size();
  return text.substr(from, text.find('\n', from) - from);
}

}  // namespace mottlex
