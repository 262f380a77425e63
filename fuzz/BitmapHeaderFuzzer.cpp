// Fuzz target: the header check on its own, fast enough for millions of
// inputs. Input: 4 bytes of extra file length (little-endian), then the first
// bytes of the file. The check must agree with the plain reference reading
// and describe only layouts that lie inside the file.
#include <cstddef>
#include <cstdint>

#include "decode/BitmapHeader.h"
#include "ReferenceLayout.h"

using mottlex::fuzz::Require;

namespace {

// Holds for an accepted header only. The first checks need nothing but the layout itself, so they
// would catch a mistake that the reader and the reference share; the later ones compare the two.
void RequireConsistentLoad(const mottlex::TBitmapLayout& layout, const mottlex::fuzz::TReferenceLayout& expected,
                           std::uint64_t fileSize) {
  Require(layout.width >= 0 && layout.width <= mottlex::kMaxStreamSide, "loaded width within 0..65535");
  Require(layout.height >= 0 && layout.height <= mottlex::kMaxStreamSide, "loaded height within 0..65535");
  // Widened before multiplying, since 65535 * 65535 does not fit in 32 signed bits.
  Require(std::int64_t{layout.width} * layout.height <= mottlex::kMaxPixels, "loaded pixel count within 2^31-1");
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(layout.width) * mottlex::BytesPerPixel(layout.form);
  // One multiple of 4 lies in this range: 13 pixels of 3 bytes are 39, so the stride must be 40.
  // RLE8 counts 0 bytes per pixel, as the depth check below demands, so its stride must be 0.
  Require(layout.rowStride % 4 == 0 && layout.rowStride >= rowBytes && layout.rowStride < rowBytes + 4,
          "row stride is the row's bytes rounded up to 4");
  Require(layout.rowStride == expected.rowStride, "row stride agrees");
  Require(mottlex::RequiredFileSize(layout) <= fileSize, "every pixel read lies inside the file");
  Require(layout.sizeRead, "a loaded layout has its size");
  Require((layout.form == mottlex::TBitmapForm::Rle8) == expected.runLength, "RLE8 agrees");
  Require((layout.form == mottlex::TBitmapForm::Bitfields32) == expected.bitfields, "bit fields agree");
  Require(static_cast<int>(mottlex::BytesPerPixel(layout.form)) * 8 == (expected.runLength ? 0 : expected.bitsPerPixel),
          "bit depth agrees");
  Require(mottlex::FitsImageStore(layout) == expected.fitsStore, "store or stream agrees");
  if (expected.bitfields) {
    Require(layout.redMask == expected.masks[0] && layout.greenMask == expected.masks[1] &&
                layout.blueMask == expected.masks[2],
            "masks agree");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // The top byte is widened first, because shifting a byte of 128 or more by 24 would reach the
  // sign bit of an int.
  const std::uint64_t extra = data[0] | data[1] << 8 | data[2] << 16 | std::uint64_t{data[3]} << 24;
  const std::uint8_t* header = data + 4;
  const std::size_t headerBytes = size - 4;
  // The claimed length may exceed the bytes given by up to 2^32 - 1, so headers of huge files are
  // reached with tiny inputs.
  const std::uint64_t fileSize = headerBytes + extra;
  // Bytes past the reader's own limit still count in fileSize but are not handed over.
  const std::size_t available = headerBytes < mottlex::kHeaderBytesRead ? headerBytes : mottlex::kHeaderBytesRead;

  const mottlex::TBitmapLayout layout = mottlex::ReadBitmapLayout(header, available, fileSize);
  const mottlex::fuzz::TReferenceLayout expected = mottlex::fuzz::ReferenceLayoutOf(header, available, fileSize);

  Require(layout.outcome == expected.outcome, "outcome agrees with the reference reading");
  Require(layout.sizeRead == expected.sizeKnown, "size known at the same check");
  // A width refused as too large is compared even when the size as a whole is not known; the
  // height is then left out.
  if (expected.sizeKnown || expected.outcome == mottlex::TLoadOutcome::WidthTooLarge) {
    Require(layout.width == expected.width, "width agrees");
  }
  if (expected.sizeKnown) Require(layout.height == expected.height, "height agrees");
  if (expected.outcome == mottlex::TLoadOutcome::Loaded) {
    Require(layout.topDown == expected.topDown, "row order agrees");
    Require(layout.pixelOffset == expected.pixelOffset, "pixel offset agrees");
    RequireConsistentLoad(layout, expected, fileSize);
  }
  return 0;
}
