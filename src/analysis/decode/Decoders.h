// What only the front door and the decoders share: the formats a file's
// first bytes name, each format's entry point, and the size checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "decode/ImageDecoder.h"
#include "decode/InputFile.h"

namespace mottlex {

enum class TImageFormat {
  Bitmap,  // "BM"
  Png,
  Tiff,
  Pnm,   // PBM, PGM, PPM, plain or binary
  Jpeg,  // refused: lossy
  // No signature we know: refused, by the bitmap loader's own message when
  // the file is named *.bmp
  Unknown,
};

// Bytes looked at; fewer may be given for a short file.
inline constexpr std::size_t kSignatureBytes = 8;

TImageFormat SniffImageFormat(const std::uint8_t* bytes, std::size_t available);

// The checks every format shares, once its header is read: width and height
// 0..65535 (a negative or larger value is too large), and at most
// kMaxPixels in all.
TLoadFailure CheckStreamedSize(std::int64_t width, std::int64_t height);

// Each reads the header of its format; on Loaded the result's reader
// delivers the rows (or, for a bitmap the store holds, `image` has them).
TLoadResult LoadGrayBitmap(std::unique_ptr<TInputFile> file, TGrayImage& image);
TLoadResult OpenPngRows(std::unique_ptr<TInputFile> file);
TLoadResult OpenTiffRows(std::unique_ptr<TInputFile> file);
TLoadResult OpenPnmRows(std::unique_ptr<TInputFile> file);

// The run-length encoded 8-bit data of a bitmap whose headers gave the
// accepted `layout`, one row at a time (Rle8Decoder.cpp).
struct TBitmapLayout;
std::unique_ptr<TRowReader> OpenRle8Rows(std::unique_ptr<TInputFile> file, const TBitmapLayout& layout);

}  // namespace mottlex
