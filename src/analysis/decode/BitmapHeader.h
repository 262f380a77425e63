// Validation of a bitmap's file and information headers, apart from any file
// access so that every rule can be tested on a few bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/GrayPalette.h"
#include "image/RowReader.h"
#include "Outcomes.h"

namespace mottlex {

// Header bytes the layout check looks at: the 14-byte file header, the
// first 40 bytes of the information header and the three colour masks that
// follow them, and the alpha mask of the longer headers. (The loader reads
// the palette after them in the same read.)
inline constexpr std::size_t kHeaderBytesRead = 70;

// How the pixel rows are stored.
enum class TBitmapForm {
  Indexed8,     // one palette index per pixel, uncompressed
  Rle8,         // palette indices, run-length encoded
  Bgr24,        // blue, green, red
  Bgrx32,       // blue, green, red, an unused byte
  Bitfields32,  // 32-bit words, channels where the masks say
};

struct TBitmapLayout {
  // Loaded when the headers describe an image the loader can read; otherwise
  // the reason it cannot.
  TLoadOutcome outcome = TLoadOutcome::NotBitmap;
  // True once width and height have been read and passed their sign checks;
  // the run shows the size only then.
  bool sizeRead = false;
  std::int32_t width = 0;
  std::int32_t height = 0;  // always the number of rows, top-down or not
  bool topDown = false;     // first row in the file is the top line
  TBitmapForm form = TBitmapForm::Indexed8;
  std::uint64_t pixelOffset = 0;
  std::uint64_t rowStride = 0;  // bytes per stored row, a multiple of 4 (0 for RLE8)
  std::uint32_t redMask = 0;    // Bitfields32 only
  std::uint32_t greenMask = 0;
  std::uint32_t blueMask = 0;
  // Bitfields32 with an information header of 56 bytes or more: where each
  // pixel's opacity is (0: none, every pixel opaque).
  std::uint32_t alphaMask = 0;
  // The header's resolution; 0 when it states none or a value not above 0.
  std::int32_t pixelsPerMetreX = 0;
  std::int32_t pixelsPerMetreY = 0;
  // 8-bit forms: the palette's place and its entries (the colours used, or
  // 256, of which those that fit before the pixel data), each of
  // paletteEntryBytes (3 in the old core header: blue, green, red; else 4).
  std::uint64_t paletteOffset = 0;
  std::uint32_t paletteEntries = 0;
  std::uint32_t paletteEntryBytes = 4;
};

// Checks, in this order: signature, headers all there, header size and pixel
// offset, width, height, pixel count, bit depth, compression (with the
// masks), pixel rows all there. The first failing check decides. `bytes`
// holds the first `available` bytes of the file (at most kHeaderBytesRead
// are looked at), `fileSize` its length.
TBitmapLayout ReadBitmapLayout(const std::uint8_t* bytes, std::size_t available,
                               std::uint64_t fileSize);

// The palette entries of an 8-bit `layout` from `bytes`, which hold the
// file from the palette's offset on (`available` of them; entries past them
// are left out).
std::vector<TPaletteEntry> BitmapPaletteOf(const std::uint8_t* bytes, std::size_t available,
                                           const TBitmapLayout& layout);

// Bytes per pixel of an uncompressed form (1, 3 or 4); 0 for RLE8.
std::uint32_t BytesPerPixel(TBitmapForm form);

// Bytes from the start of the file up to the last pixel of the last row: the
// alignment bytes after that last pixel may be missing. For RLE8, whose
// length is known only by decoding, the pixel offset.
std::uint64_t RequiredFileSize(const TBitmapLayout& layout);

// True for the layouts the fixed image store can hold: 8-bit uncompressed,
// at most 2000 pixels a side. It holds them when their palette is the
// identity (the stored bytes are the gray levels); every other accepted
// bitmap is read row by row.
bool FitsImageStore(const TBitmapLayout& layout);

// What a row reader of the accepted `layout` tells the run: 8-bit samples in
// file order, the header's resolution.
TImageInfo ImageInfoOf(const TBitmapLayout& layout);

}  // namespace mottlex
