// TIFF through libtiff: the first image of the file, gray (one unsigned 8- or
// 16-bit sample) or RGB whose pixels are all gray, in strips or tiles, in any
// lossless compression libtiff decodes. libtiff reads through our own stream
// (never a path or a FILE*), its messages go nowhere, its allocations are
// capped.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "decode/Decoders.h"

namespace mottlex {
namespace {

// ---- The libtiff handle on our file ------------------------------------------

// Largest single buffer a Tiff read may need: ours for a row of tiles, or
// libtiff's for one compressed strip or tile.
constexpr std::uint64_t kMaxTiffBuffer = std::uint64_t{64} << 20;

// A strip or tile of kMaxTiffBuffer bytes, with room for libtiff's rounding.
constexpr tmsize_t kLibtiffAllocationCap = static_cast<tmsize_t>(kMaxTiffBuffer + (std::uint64_t{1} << 20));

// Where libtiff reads, and whether it ever asked for bytes beyond the end.
struct TTiffStream {
  explicit TTiffStream(std::unique_ptr<TInputFile> file) : bytes(std::move(file)) {}
  TByteStream bytes;
  bool readPastEnd = false;
};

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

class TTiffFile {
 public:
  explicit TTiffFile(std::unique_ptr<TInputFile> file) : stream_(std::move(file)) {
    SilenceGlobalHandlers();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kLibtiffAllocationCap);
    TIFFOpenOptionsSetErrorHandlerExtR(options, DropMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, DropMessage, nullptr);
    // "r": read only; strip chopping (libtiff's default) splits one large
    // uncompressed strip into small ones.
    handle_ = TIFFClientOpenExt("input", "r", &stream_, ReadStream, RefuseWrite, SeekStream, CloseNothing,
                                SizeOfStream, MapNothing, UnmapNothing, options);
    TIFFOpenOptionsFree(options);
  }
  ~TTiffFile() {
    if (handle_ != nullptr) TIFFClose(handle_);
  }
  TTiffFile(const TTiffFile&) = delete;
  TTiffFile& operator=(const TTiffFile&) = delete;

  // False when libtiff could not read the header and first directory.
  bool IsOpen() const { return handle_ != nullptr; }
  TIFF* Handle() const { return handle_; }
  std::uint64_t Size() const { return stream_.bytes.File().Size(); }

  // The outcome of a failed libtiff call: the file ended before data libtiff
  // asked for, or the data itself is bad.
  TLoadOutcome FailureOutcome() const {
    return stream_.readPastEnd ? TLoadOutcome::InputTruncated : TLoadOutcome::CorruptImage;
  }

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

// ---- Decoded rows, from strips or tiles --------------------------------------
// Rows come top first, samples interleaved, 16-bit samples already in this
// machine's byte order (libtiff swaps them).

class TTiffRowSource {
 public:
  virtual ~TTiffRowSource() = default;
  // Writes the next row's width x pixelBytes bytes to `destination`.
  virtual TLoadFailure ReadRow(void* destination) = 0;
};

struct TTiffRowShape {
  std::uint32_t width = 0;
  std::uint32_t pixelBytes = 0;  // samples per pixel x bytes per sample
};

// Rows of a stripped image, decoded by libtiff one scanline at a time.
class TStripRowSource final : public TTiffRowSource {
 public:
  explicit TStripRowSource(const TTiffFile& file) : file_(file) {}

  TLoadFailure ReadRow(void* destination) override {
    if (TIFFReadScanline(file_.Handle(), destination, row_, 0) < 0) return file_.FailureOutcome();
    ++row_;
    return {};
  }

 private:
  const TTiffFile& file_;
  std::uint32_t row_ = 0;
};

// Rows of a tiled image, from one row of tiles decoded at a time.
class TTileRowSource final : public TTiffRowSource {
 public:
  TTileRowSource(const TTiffFile& file, TTiffRowShape shape, std::uint32_t tileWidth, std::uint32_t tileLength,
                 std::size_t tileBytes, std::uint32_t tilesAcross)
      : file_(file),
        shape_(shape),
        tileWidth_(tileWidth),
        tileLength_(tileLength),
        tileBytes_(tileBytes),
        tilesAcross_(tilesAcross),
        band_(std::make_unique_for_overwrite<std::uint8_t[]>(tileBytes * tilesAcross)) {}

  TLoadFailure ReadRow(void* destination) override {
    const std::uint32_t rowInBand = row_ % tileLength_;
    if (rowInBand == 0 && !DecodeBand()) return file_.FailureOutcome();
    CopyRow(rowInBand, static_cast<std::uint8_t*>(destination));
    ++row_;
    return {};
  }

 private:
  // Decodes the row of tiles that holds row_.
  bool DecodeBand() {
    for (std::uint32_t across = 0; across < tilesAcross_; ++across) {
      const std::uint32_t tile = TIFFComputeTile(file_.Handle(), across * tileWidth_, row_, 0, 0);
      if (TIFFReadEncodedTile(file_.Handle(), tile, band_.get() + across * tileBytes_,
                              static_cast<tmsize_t>(tileBytes_)) < 0) {
        return false;
      }
    }
    return true;
  }

  // Joins the row's pieces; edge tiles contribute only the columns inside the image.
  void CopyRow(std::uint32_t rowInBand, std::uint8_t* destination) const {
    const std::size_t tileRowBytes = std::size_t{tileWidth_} * shape_.pixelBytes;
    for (std::uint32_t across = 0; across < tilesAcross_; ++across) {
      const std::uint32_t column = across * tileWidth_;
      const std::uint32_t columns = std::min(tileWidth_, shape_.width - column);
      std::memcpy(destination + std::size_t{column} * shape_.pixelBytes,
                  band_.get() + across * tileBytes_ + rowInBand * tileRowBytes,
                  std::size_t{columns} * shape_.pixelBytes);
    }
  }

  const TTiffFile& file_;
  const TTiffRowShape shape_;
  const std::uint32_t tileWidth_;
  const std::uint32_t tileLength_;
  const std::size_t tileBytes_;
  const std::uint32_t tilesAcross_;
  std::unique_ptr<std::uint8_t[]> band_;
  std::uint32_t row_ = 0;
};

// Null when a row of tiles would need more than kMaxTiffBuffer bytes.
std::unique_ptr<TTiffRowSource> MakeTileRowSource(const TTiffFile& file, TTiffRowShape shape) {
  TIFF* tif = file.Handle();
  std::uint32_t tileWidth = 0;
  std::uint32_t tileLength = 0;
  if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength) ||
      tileWidth == 0 || tileLength == 0) {
    return nullptr;
  }
  const std::uint64_t tileBytes = std::uint64_t{tileWidth} * tileLength * shape.pixelBytes;
  const std::uint64_t tilesAcross = (std::uint64_t{shape.width} + tileWidth - 1) / tileWidth;
  if (tileBytes > kMaxTiffBuffer || tileBytes * tilesAcross > kMaxTiffBuffer) return nullptr;
  return std::make_unique<TTileRowSource>(file, shape, tileWidth, tileLength, static_cast<std::size_t>(tileBytes),
                                          static_cast<std::uint32_t>(tilesAcross));
}

// ---- Gray samples from the decoded rows --------------------------------------
// 8-bit samples widened, 16-bit ones as they are, RGB pixels reduced to their
// one gray value.

void WidenBytes(const std::uint8_t* bytes, std::int32_t width, std::uint16_t* samples) {
  for (std::int32_t i = 0; i < width; ++i) samples[i] = bytes[i];
}

// Copies the red sample of each pixel; false when any pixel has a green or
// blue sample unlike its red one. No branch per pixel: the differences are
// gathered and looked at once per row.
template <typename TSample>
bool TakeGrayOfRgb(const TSample* rgb, std::int32_t width, std::uint16_t* samples) {
  unsigned differences = 0;
  for (std::int32_t i = 0; i < width; ++i) {
    const TSample red = rgb[3 * i];
    differences |= static_cast<unsigned>(red ^ rgb[3 * i + 1]) | static_cast<unsigned>(red ^ rgb[3 * i + 2]);
    samples[i] = red;
  }
  return differences == 0;
}

class TTiffRowReader final : public TRowReader {
 public:
  // `samplesPerPixel` is 1 (gray) or 3 (RGB, contiguous); `source` reads `file`.
  TTiffRowReader(std::unique_ptr<TTiffFile> file, const TImageInfo& info, int samplesPerPixel,
                 std::unique_ptr<TTiffRowSource> source)
      : file_(std::move(file)), info_(info), samplesPerPixel_(samplesPerPixel), source_(std::move(source)) {
    const bool straightToSamples = samplesPerPixel_ == 1 && info_.bitsPerSample == 16;
    if (!straightToSamples) {
      const std::size_t rowBytes =
          static_cast<std::size_t>(info_.width) * samplesPerPixel_ * (info_.bitsPerSample / 8);
      row_.resize((rowBytes + 1) / 2);
    }
  }

  const TImageInfo& Info() const override { return info_; }

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    if (samplesPerPixel_ == 3) return ReadRgbRow(samples);
    if (info_.bitsPerSample == 16) return source_->ReadRow(samples);
    if (const TLoadFailure failure = source_->ReadRow(row_.data())) return failure;
    WidenBytes(RowBytes(), info_.width, samples);
    return {};
  }

 private:
  TLoadFailure ReadRgbRow(std::uint16_t* samples) {
    if (const TLoadFailure failure = source_->ReadRow(row_.data())) return failure;
    const bool gray = info_.bitsPerSample == 16 ? TakeGrayOfRgb(row_.data(), info_.width, samples)
                                                : TakeGrayOfRgb(RowBytes(), info_.width, samples);
    if (!gray) return TLoadOutcome::NotGray;
    return {};
  }

  const std::uint8_t* RowBytes() const { return reinterpret_cast<const std::uint8_t*>(row_.data()); }

  std::unique_ptr<TTiffFile> file_;  // outlives source_, which reads it
  TImageInfo info_;
  int samplesPerPixel_;
  std::unique_ptr<TTiffRowSource> source_;
  // One decoded row, unless it goes straight to the samples; held as 16-bit
  // words so that 16-bit samples are read as what they are.
  std::vector<std::uint16_t> row_;
};

// ---- Which images are measured -----------------------------------------------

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

TLoadFailure CheckSampleLayout(TIFF* tif, TSampleLayout& layout) {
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
  return {};
}

// Every strip or tile must lie inside the file, and fit the buffer libtiff
// may read it into: checked before anything is decoded, so a header that
// promises more than the file holds costs no allocation. (Libtiff itself
// replaces the byte count of a single uncompressed strip that cannot be
// right by the one the image size asks for.)
TLoadFailure CheckDataExtents(const TTiffFile& file) {
  TIFF* tif = file.Handle();
  const std::uint32_t pieces = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  for (std::uint32_t piece = 0; piece < pieces; ++piece) {
    const std::uint64_t offset = TIFFGetStrileOffset(tif, piece);
    const std::uint64_t bytes = TIFFGetStrileByteCount(tif, piece);
    if (offset > file.Size() || bytes > file.Size() - offset) return TLoadOutcome::InputTruncated;
    if (bytes > kMaxTiffBuffer) return TLoadOutcome::UnsupportedSamples;
  }
  return {};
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
  const std::uint16_t unit = FieldOrDefault(tif, TIFFTAG_RESOLUTIONUNIT);
  info.pixelsPerMetreX = PixelsPerMetre(tif, TIFFTAG_XRESOLUTION, unit);
  info.pixelsPerMetreY = PixelsPerMetre(tif, TIFFTAG_YRESOLUTION, unit);
  return info;
}

std::int32_t Saturated(std::uint32_t value) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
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
  result.sizeRead = true;
  result.width = Saturated(width);
  result.height = Saturated(height);
  TSampleLayout layout;
  TLoadFailure failure = CheckStreamedSize(width, height);
  if (!failure) failure = CheckSampleLayout(tif, layout);
  if (!failure) failure = CheckDataExtents(*file);
  if (failure) {
    result.outcome = *failure;
    return result;
  }

  const TTiffRowShape shape{width, static_cast<std::uint32_t>(layout.samplesPerPixel * layout.bitsPerSample / 8)};
  if (static_cast<std::uint64_t>(TIFFScanlineSize64(tif)) != std::uint64_t{shape.width} * shape.pixelBytes) {
    result.outcome = TLoadOutcome::CorruptImage;
    return result;
  }
  std::unique_ptr<TTiffRowSource> source;
  if (TIFFIsTiled(tif)) {
    source = MakeTileRowSource(*file, shape);
  } else {
    source = std::make_unique<TStripRowSource>(*file);
  }
  if (source == nullptr) {  // a row of tiles larger than the buffer we allow
    result.outcome = TLoadOutcome::UnsupportedSamples;
    return result;
  }
  result.outcome = TLoadOutcome::Loaded;
  result.info = InfoOf(tif, width, height, layout);
  result.info.pageCount = file->PageCount();
  result.rows = std::make_unique<TTiffRowReader>(std::move(file), result.info, layout.samplesPerPixel,
                                                  std::move(source));
  return result;
}

}  // namespace mottlex
