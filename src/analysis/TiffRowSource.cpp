/*
 * Serves the rows of a TIFF image in order, from strips or tiles. The strip source has libtiff
 * decode one scanline per call; the tile source decodes a whole row of tiles into band_ when a new
 * one begins, then copies single rows out of it. Both advance row_ only after a success and do not
 * check for the last row, so the caller must stop at the image height. Both hold a reference to
 * the TTiffFile, which must outlive them.
 */
#include "TiffRowSource.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

namespace mottlex {
namespace {

class TStripRowSource final : public TTiffRowSource {
 public:
  explicit TStripRowSource(const TTiffFile& file) : file_(file) {}

  TLoadOutcome ReadRow(void* destination) override {
    if (TIFFReadScanline(file_.Handle(), destination, row_, 0) < 0) return file_.FailureOutcome();
    ++row_;
    return TLoadOutcome::Loaded;
  }

 private:
  const TTiffFile& file_;
  std::uint32_t row_ = 0;
};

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

  TLoadOutcome ReadRow(void* destination) override {
    const std::uint32_t rowInBand = row_ % tileLength_;
    // With tiles 64 rows long, rows 0, 64 and 128 decode a band and those between reuse it.
    if (rowInBand == 0 && !DecodeBand()) return file_.FailureOutcome();
    CopyRow(rowInBand, static_cast<std::uint8_t*>(destination));
    ++row_;
    return TLoadOutcome::Loaded;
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
      // For a width of 100 and tiles 64 wide, the second tile starts at column 64 and gives 36
      // columns. The subtraction cannot wrap, because tilesAcross_ is rounded up just far enough
      // for the last tile to start inside the image.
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

}  // namespace

std::unique_ptr<TTiffRowSource> MakeStripRowSource(const TTiffFile& file) {
  return std::make_unique<TStripRowSource>(file);
}

std::unique_ptr<TTiffRowSource> MakeTileRowSource(const TTiffFile& file, TTiffRowShape shape) {
  TIFF* tif = file.Handle();
  std::uint32_t tileWidth = 0;
  std::uint32_t tileLength = 0;
  // Zero sizes are refused here because both are divisors later: the width just below, the length
  // in ReadRow.
  if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength) ||
      tileWidth == 0 || tileLength == 0) {
    return nullptr;
  }
  const std::uint64_t tileBytes = std::uint64_t{tileWidth} * tileLength * shape.pixelBytes;
  const std::uint64_t tilesAcross = (std::uint64_t{shape.width} + tileWidth - 1) / tileWidth;
  // The first test keeps the product in the second from wrapping: at most 2^26 bytes times at most
  // 2^32 tiles fits in 64 bits.
  if (tileBytes > kMaxTiffBuffer || tileBytes * tilesAcross > kMaxTiffBuffer) return nullptr;
  return std::make_unique<TTileRowSource>(file, shape, tileWidth, tileLength, static_cast<std::size_t>(tileBytes),
                                          static_cast<std::uint32_t>(tilesAcross));
}

}  // namespace mottlex
