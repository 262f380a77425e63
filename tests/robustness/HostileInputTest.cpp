// Hostile inputs through mottlex-cli: each must end in its own message and
// exit status, with an earlier "resultSD.csv" kept byte for byte whenever the
// input is refused, and with the numbers of the intended pixels when the input
// is accepted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>

#include "BitmapWriter.h"
#include "CliProcess.h"
#include "PngWriter.h"
#include "PnmWriter.h"
#include "RunExpectations.h"
#include "ScratchDevices.h"
#include "TempFolder.h"
#include "TiffWriter.h"

namespace mottlex::robustness {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kExitUsage = 2;
constexpr std::uint32_t kStandardPixelOffset = 14 + 40 + 256 * 4;

// ---- Input builders ------------------------------------------------------

Bytes Encode(const TBitmapRecipe& recipe) { return EncodeBitmap(recipe); }

Bytes Noisy(std::int32_t width, std::int32_t height) { return Encode(NoisyBitmap(width, height)); }

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Patched32(Bytes bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

Bytes Patched16(Bytes bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  return bytes;
}

Bytes CutTo(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes WithWidth(std::int32_t width) { return Patched32(Noisy(16, 16), 18, static_cast<std::uint32_t>(width)); }
Bytes WithHeight(std::int32_t height) { return Patched32(Noisy(16, 16), 22, static_cast<std::uint32_t>(height)); }
Bytes WithInfoSize(std::uint32_t size) { return Patched32(Noisy(16, 16), 14, size); }
Bytes WithPixelOffset(std::uint32_t offset) { return Patched32(Noisy(16, 16), 10, offset); }

TBitmapRecipe NoisyWith(std::int32_t width, std::int32_t height, const std::function<void(TBitmapRecipe&)>& change) {
  TBitmapRecipe recipe = NoisyBitmap(width, height);
  change(recipe);
  return recipe;
}

// A noisy 40 x 30 bitmap of another depth; 24- and 32-bit pixels are gray
// unless `colour`, which tints one pixel of a middle row.
Bytes Depth(std::uint16_t bits, std::uint32_t paletteEntries, std::uint32_t compression = 0, bool colour = false) {
  return Encode(NoisyWith(40, 30, [&](TBitmapRecipe& recipe) {
    recipe.bitsPerPixel = bits;
    recipe.paletteEntries = paletteEntries;
    recipe.compression = compression;
    if (colour) recipe.colourPixels = {40 * 17 + 23};
  }));
}

Bytes WithMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return Encode(NoisyWith(40, 30, [&](TBitmapRecipe& recipe) {
    recipe.bitsPerPixel = 32;
    recipe.paletteEntries = 0;
    recipe.compression = 3;
    recipe.redMask = red;
    recipe.greenMask = green;
    recipe.blueMask = blue;
  }));
}

// A noisy 40 x 30 gray bitmap of 32-bit bit fields with a 124-byte header
// whose alpha mask is set: every pixel opaque but `translucent`.
Bytes WithAlpha(std::vector<std::size_t> translucent) {
  return Encode(NoisyWith(40, 30, [&](TBitmapRecipe& recipe) {
    recipe.bitsPerPixel = 32;
    recipe.paletteEntries = 0;
    recipe.compression = 3;
    recipe.infoHeaderSize = 124;
    recipe.alphaMask = 0xFF000000u;
    recipe.translucentPixels = translucent;
  }));
}

// A 16 x 16 (or `width` x 16) RLE8 bitmap holding `data` as it stands.
Bytes Rle8(const Bytes& data, std::int32_t width = 16) {
  return Encode(NoisyWith(width, 16, [&](TBitmapRecipe& recipe) {
    recipe.compression = 1;
    recipe.rleData = data;
  }));
}

// The rows of the noisy 16 x 16 bitmap up to `rows`, RLE8 encoded, then an
// end of bitmap: the rest of the picture is 0.
Bytes Rle8EndingAfter(std::int32_t rows, TBitmapRecipe& reference) {
  reference = NoisyBitmap(16, 16);
  std::vector<std::vector<std::uint8_t>> kept;
  for (std::int32_t r = 0; r < rows; ++r) {
    kept.emplace_back(reference.pixels.begin() + r * 16, reference.pixels.begin() + (r + 1) * 16);
  }
  std::fill(reference.pixels.begin() + rows * 16, reference.pixels.end(), 0);
  return Rle8(EncodeRle8(kept));
}

Bytes Compressed(std::uint32_t compression) {
  return Encode(NoisyWith(16, 16, [&](TBitmapRecipe& recipe) { recipe.compression = compression; }));
}

Bytes PngSignature() {
  Bytes bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  bytes.resize(1200, 0x42);
  return bytes;
}

// ---- The table -----------------------------------------------------------

// What should become of the earlier "resultSD.csv".
enum class TResultState {
  Kept,          // byte for byte as before the run
  LinesWritten,  // replaced by `resultLines` lines (the run stopped early)
  AsReference,   // replaced by exactly what the reference bitmap gives
};

struct TExpected {
  std::vector<std::string> log;  // after the start line
  std::string width = "pixels";
  std::string height = "pixels";
  int exitStatus = kExitFailed;
  TResultState result = TResultState::Kept;
  int resultLines = 0;
  std::optional<TBitmapRecipe> reference;  // for AsReference
};

TExpected Refused(const std::string& message) {
  TExpected expected;
  expected.log = MessageLines(message);
  return expected;
}

TExpected RefusedShowingSize(const std::string& message, std::int32_t width, std::int32_t height) {
  TExpected expected = Refused(message);
  expected.width = std::to_string(width);
  expected.height = std::to_string(height);
  return expected;
}

// Refused once the header has been read, as the caller's mistake (a tile
// size the image does not fit): the size shown, exit status 2.
TExpected RefusedAsUsage(const std::string& message, std::int32_t width, std::int32_t height) {
  TExpected expected = RefusedShowingSize(message, width, height);
  expected.exitStatus = kExitUsage;
  return expected;
}

// The image is read but too small to measure: EInvalidOp after `lines` lines.
TExpected TooSmall(std::int32_t width, std::int32_t height, int lines) {
  TExpected expected;
  expected.width = std::to_string(width);
  expected.height = std::to_string(height);
  expected.exitStatus = kExitInvalidOp;
  expected.result = TResultState::LinesWritten;
  expected.resultLines = lines;
  return expected;
}

// Measured, with the numbers of `reference` written as a plain bitmap.
TExpected MeasuredAs(const TBitmapRecipe& reference) {
  TExpected expected;
  expected.log = MessageLines(Message::kSuccess);
  expected.width = std::to_string(reference.width);
  expected.height = std::to_string(reference.height);
  expected.exitStatus = kExitMeasured;
  expected.result = TResultState::AsReference;
  expected.reference = reference;
  return expected;
}

// Measured as `expected` says, with a note logged before the outcome.
TExpected WithNote(TExpected expected, const std::string& note) {
  expected.log.insert(expected.log.begin(), note);
  return expected;
}

// Builds the input inside the case's folder and returns the argument to pass.
using TPrepare = std::function<std::string(const std::filesystem::path& folder)>;

TPrepare FileOf(const Bytes& bytes, const std::string& name = "input.bmp") {
  return [bytes, name](const std::filesystem::path& folder) {
    testing::WriteAllBytes(folder / name, bytes);
    return (folder / name).string();
  };
}

// What a preparation returns when the device node it needs cannot be made
// here (not root, or a folder mounted nodev): the case is skipped.
const std::string kNoDeviceHere = "\n(no device node here)";

// A device node of `kind` named `name` in the case's own folder, as the
// system's devices are.
std::string DeviceIn(const std::filesystem::path& folder, const std::string& name, testing::TDeviceKind kind) {
  return testing::MakeDeviceNode(folder / name, kind) ? (folder / name).string() : kNoDeviceHere;
}

struct THostileCase {
  std::string name;
  TPrepare prepare;
  TExpected expected;
  std::vector<std::string> options = {};  // given before the file
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const THostileCase& hostileCase, std::ostream* out) { *out << hostileCase.name; }

std::vector<THostileCase> ContentCases() {
  const TBitmapRecipe square = NoisyBitmap(16, 16);
  const TBitmapRecipe odd = NoisyBitmap(17, 16);
  const Bytes oddBytes = Encode(odd);
  const std::size_t oddRow = 20;  // 17 pixels and 3 alignment bytes
  const std::int32_t minInt = std::numeric_limits<std::int32_t>::min();
  const std::int32_t maxInt = std::numeric_limits<std::int32_t>::max();
  TBitmapRecipe rleReference;
  const Bytes rleEndingEarly = Rle8EndingAfter(9, rleReference);
  return {
      {"EmptyFile", FileOf({}), Refused(Message::kNotBitmap)},
      {"OneByte", FileOf(Text("B")), Refused(Message::kNotBitmap)},
      {"SignatureAlone", FileOf(Text("BM")), Refused(Message::kTruncated)},
      {"PngRenamed", FileOf(PngSignature()), Refused(Message::kCorruptImage)},
      {"TextFile", FileOf(Text("width,height\r\n640,480\r\n")), Refused(Message::kNotBitmap)},
      {"TextFileNamedUpperCaseBmp", FileOf(Text("width,height\r\n"), "INPUT.BMP"), Refused(Message::kNotBitmap)},
      // Files of no format under other names are no supported image.
      {"EmptyFileNamedPng", FileOf({}, "input.png"), Refused(Message::kNotSupportedImage)},
      {"TextFileNamedTif", FileOf(Text("width,height\r\n640,480\r\n"), "input.tif"),
       Refused(Message::kNotSupportedImage)},
      {"GifNamedPgm", FileOf(Text(std::string("GIF89a\x10\0\x10\0\x80\0\0", 13)), "input.pgm"),
       Refused(Message::kNotSupportedImage)},
      {"EmptyFileWithoutEnding", FileOf({}, "scan"), Refused(Message::kNotSupportedImage)},
      // Pixel data cut short.
      {"CutInFirstRow", FileOf(CutTo(oddBytes, kStandardPixelOffset + 9)),
       RefusedShowingSize(Message::kTruncated, 17, 16)},
      {"CutInMiddleRow", FileOf(CutTo(oddBytes, kStandardPixelOffset + 8 * oddRow + 4)),
       RefusedShowingSize(Message::kTruncated, 17, 16)},
      {"CutInLastRow", FileOf(CutTo(oddBytes, kStandardPixelOffset + 15 * oddRow + 16)),
       RefusedShowingSize(Message::kTruncated, 17, 16)},
      {"LastRowAlignmentMissing", FileOf(CutTo(oddBytes, kStandardPixelOffset + 15 * oddRow + 17)), MeasuredAs(odd)},
      // Bit depths other than 8: gray 24- and 32-bit pixels are measured.
      {"TwentyFourBitGray", FileOf(Depth(24, 0)), MeasuredAs(NoisyBitmap(40, 30))},
      {"TwentyFourBitGrayCoreHeader",
       FileOf(Encode(NoisyWith(40, 30, [](TBitmapRecipe& s) {
         s.bitsPerPixel = 24;
         s.infoHeaderSize = 12;
       }))),
       MeasuredAs(NoisyBitmap(40, 30))},
      {"ThirtyTwoBitGray", FileOf(Depth(32, 0)), MeasuredAs(NoisyBitmap(40, 30))},
      {"ThirtyTwoBitBitfieldsGray", FileOf(WithMasks(0xFF000000u, 0x00FF0000u, 0x0000FF00u)),
       MeasuredAs(NoisyBitmap(40, 30))},
      {"TwentyFourBitColour", FileOf(Depth(24, 0, 0, true)), RefusedShowingSize(Message::kNotEightBit, 40, 30)},
      {"ThirtyTwoBitColour", FileOf(Depth(32, 0, 0, true)), RefusedShowingSize(Message::kNotEightBit, 40, 30)},
      {"ThirtyTwoBitBitfieldsColour", FileOf(Depth(32, 0, 3, true)), RefusedShowingSize(Message::kNotEightBit, 40, 30)},
      {"BitfieldsSevenBitMask", FileOf(WithMasks(0x00FE0000u, 0x0000FF00u, 0x000000FFu)),
       RefusedShowingSize(Message::kNotEightBit, 40, 30)},
      // An alpha mask (in the longer headers): every pixel opaque, or refused
      // as in any format.
      {"BitfieldsOpaqueAlpha", FileOf(WithAlpha({})), MeasuredAs(NoisyBitmap(40, 30))},
      {"BitfieldsTranslucentPixel", FileOf(WithAlpha({40 * 17 + 23})),
       RefusedShowingSize(Message::kTransparent, 40, 30)},
      {"BitfieldsTranslucentLastPixel", FileOf(WithAlpha({40 * 30 - 1})),
       RefusedShowingSize(Message::kTransparent, 40, 30)},
      {"SixteenBit", FileOf(Depth(16, 0)), RefusedShowingSize(Message::kNotEightBit, 40, 30)},
      {"FourBit", FileOf(Depth(4, 16)), RefusedShowingSize(Message::kNotEightBit, 40, 30)},
      {"OneBit", FileOf(Depth(1, 2)), RefusedShowingSize(Message::kNotEightBit, 40, 30)},
      {"DepthHighByteSet", FileOf(Patched16(Noisy(16, 16), 28, 0x0108)),
       RefusedShowingSize(Message::kNotEightBit, 16, 16)},
      {"FourBitRle", FileOf(Depth(4, 16, 2)), RefusedShowingSize(Message::kNotEightBit, 40, 30)},
      // Compression.
      {"TwentyFourBitRle", FileOf(Depth(24, 0, 1)), RefusedShowingSize(Message::kCompressed, 40, 30)},
      {"ThirtyTwoBitRle", FileOf(Depth(32, 0, 2)), RefusedShowingSize(Message::kCompressed, 40, 30)},
      // RLE8: our own decoder.
      {"EightBitRle", FileOf(Compressed(1)), MeasuredAs(square)},
      {"EightBitRleTopDown", FileOf(Encode(NoisyWith(16, 16, [](TBitmapRecipe& s) {
         s.compression = 1;
         s.topDown = true;
       }))),
       RefusedShowingSize(Message::kCompressed, 16, 16)},
      {"RleEndOfBitmapEarly", FileOf(rleEndingEarly), MeasuredAs(rleReference)},
      {"RleRunPastRow", FileOf(Rle8({15, 7, 2, 7})), RefusedShowingSize(Message::kCorruptRle, 16, 16)},
      {"RleAbsolutePastRow", FileOf(Rle8({0, 255})), RefusedShowingSize(Message::kCorruptRle, 16, 16)},
      {"RleDeltaPastImage", FileOf(Rle8({0, 2, 0, 16})), RefusedShowingSize(Message::kCorruptRle, 16, 16)},
      // Rows 17 pixels wide are aligned to 20: runs may cover 3 pixels more.
      {"RleRowsThroughTheirAlignment", FileOf(Encode(NoisyWith(17, 16, [](TBitmapRecipe& s) {
         s.compression = 1;
         s.rleAlignedRows = true;
       }))),
       MeasuredAs(odd)},
      {"RleRunPastTheAlignment", FileOf(Rle8({15, 7, 6, 7}, 17)), RefusedShowingSize(Message::kCorruptRle, 17, 16)},
      {"RleAbsoluteRunPastTheAlignment", FileOf(Rle8({0, 21}, 17)), RefusedShowingSize(Message::kCorruptRle, 17, 16)},
      {"RleDataMissing", FileOf(Rle8({})), RefusedShowingSize(Message::kTruncated, 16, 16)},
      {"RleRowsMissing", FileOf(CutTo(Encode(NoisyWith(16, 16, [](TBitmapRecipe& s) { s.compression = 1; })),
                                      kStandardPixelOffset + 100)),
       RefusedShowingSize(Message::kTruncated, 16, 16)},
      {"EightBitBitfields", FileOf(Compressed(3)), RefusedShowingSize(Message::kCompressed, 16, 16)},
      {"CompressionAllOnes", FileOf(Compressed(0xFFFFFFFF)), RefusedShowingSize(Message::kCompressed, 16, 16)},
      // Information header sizes.
      {"CoreHeader12", FileOf(Encode(NoisyWith(16, 16, [](TBitmapRecipe& s) { s.infoHeaderSize = 12; }))),
       MeasuredAs(square)},
      {"InfoHeader108", FileOf(Encode(NoisyWith(16, 16, [](TBitmapRecipe& s) { s.infoHeaderSize = 108; }))),
       MeasuredAs(square)},
      {"InfoHeader124", FileOf(Encode(NoisyWith(16, 16, [](TBitmapRecipe& s) { s.infoHeaderSize = 124; }))),
       MeasuredAs(square)},
      {"InfoHeader0", FileOf(WithInfoSize(0)), Refused(Message::kNotBitmap)},
      {"InfoHeader11", FileOf(WithInfoSize(11)), Refused(Message::kNotBitmap)},
      {"InfoHeader39", FileOf(WithInfoSize(39)), Refused(Message::kNotBitmap)},
      {"InfoHeaderPastPixels", FileOf(WithInfoSize(4096)), Refused(Message::kNotBitmap)},
      {"InfoHeaderMaxInt", FileOf(WithInfoSize(0x7FFFFFFF)), Refused(Message::kNotBitmap)},
      {"InfoHeaderAllOnes", FileOf(WithInfoSize(0xFFFFFFFF)), Refused(Message::kNotBitmap)},
      // Where the pixel rows start.
      {"ShortPalette", FileOf(Encode(NoisyWith(16, 16, [](TBitmapRecipe& s) { s.paletteEntries = 16; }))),
       MeasuredAs(square)},
      // Palettes other than the identity: the gray levels, or the indices
      // when a colour entry is in use.
      {"InvertedPalette", FileOf(Encode(NoisyWith(16, 16, [](TBitmapRecipe& s) {
         for (int i = 0; i < 256; ++i) s.palette.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
         for (auto& index : s.pixels) index = static_cast<std::uint8_t>(255 - index);
         for (int i = 0; i < 256; ++i) s.palette[i].fill(static_cast<std::uint8_t>(255 - i));
       }))),
       MeasuredAs(square)},
      {"PaletteIndexWithoutEntry", FileOf(Encode(NoisyWith(16, 16, [](TBitmapRecipe& s) {
         s.paletteEntries = 16;
         for (int i = 0; i < 16; ++i) s.palette.push_back({std::uint8_t(15 - i), std::uint8_t(15 - i), std::uint8_t(15 - i)});
       }))),
       RefusedShowingSize(Message::kCorruptImage, 16, 16)},
      {"PaletteColourInUse", FileOf(Encode(NoisyWith(16, 16, [](TBitmapRecipe& s) {
         for (int i = 0; i < 256; ++i) s.palette.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
         s.palette[s.pixels[40]] = {200, 10, 10};
       }))),
       WithNote(MeasuredAs(square), Message::kPaletteIndices)},
      {"PixelOffset0", FileOf(WithPixelOffset(0)), Refused(Message::kNotBitmap)},
      {"PixelOffsetInFileHeader", FileOf(WithPixelOffset(10)), Refused(Message::kNotBitmap)},
      {"PixelOffsetInInfoHeader", FileOf(WithPixelOffset(53)), Refused(Message::kNotBitmap)},
      {"PixelOffsetPastEnd", FileOf(WithPixelOffset(kStandardPixelOffset + 16 * 16 + 1)),
       RefusedShowingSize(Message::kTruncated, 16, 16)},
      {"PixelOffsetBelow2To31", FileOf(WithPixelOffset(0x7FFFFFFF)), RefusedShowingSize(Message::kTruncated, 16, 16)},
      {"PixelOffset2To31", FileOf(WithPixelOffset(0x80000000)), RefusedShowingSize(Message::kTruncated, 16, 16)},
      {"PixelOffsetAllOnes", FileOf(WithPixelOffset(0xFFFFFFFF)), RefusedShowingSize(Message::kTruncated, 16, 16)},
      // Widths and heights.
      {"Width0", FileOf(Noisy(0, 16)), TooSmall(0, 16, 0)},
      {"Height0", FileOf(Noisy(16, 0)), TooSmall(16, 0, 0)},
      {"WidthMinus1", FileOf(WithWidth(-1)), Refused(Message::kNotBitmap)},
      // A top-down bitmap of one row: line 1 and "Tate", then the empty
      // vertical window of lag 1.
      {"HeightMinus1", FileOf(Encode(NoisyWith(16, 1, [](TBitmapRecipe& s) { s.topDown = true; }))), TooSmall(16, 1, 2)},
      {"Width2000", FileOf(Noisy(2000, 12)), MeasuredAs(NoisyBitmap(2000, 12))},
      {"Height2000", FileOf(Noisy(12, 2000)), MeasuredAs(NoisyBitmap(12, 2000))},
      // Beyond the store: read row by row.
      {"Width2001", FileOf(Noisy(2001, 12)), MeasuredAs(NoisyBitmap(2001, 12))},
      {"Height2001", FileOf(Noisy(12, 2001)), MeasuredAs(NoisyBitmap(12, 2001))},
      {"Width2001RowsMissing", FileOf(WithWidth(2001)), RefusedShowingSize(Message::kTruncated, 2001, 16)},
      {"Height65535RowsMissing", FileOf(WithHeight(65535)), RefusedShowingSize(Message::kTruncated, 16, 65535)},
      {"Width65536", FileOf(WithWidth(65536)), Refused(Message::kWidth)},
      {"Height65536", FileOf(WithHeight(65536)), RefusedShowingSize(Message::kHeight, 16, 65536)},
      {"TooManyPixels", FileOf(Patched32(WithWidth(65535), 22, 65535)),
       RefusedShowingSize(Message::kTooManyPixels, 65535, 65535)},
      {"Width65636", FileOf(WithWidth(65636)), Refused(Message::kWidth)},
      {"Height65636", FileOf(WithHeight(65636)), RefusedShowingSize(Message::kHeight, 16, 65636)},
      {"WidthMinInt", FileOf(WithWidth(minInt)), Refused(Message::kNotBitmap)},
      {"HeightMinInt", FileOf(WithHeight(minInt)), Refused(Message::kNotBitmap)},
      {"WidthMaxInt", FileOf(WithWidth(maxInt)), Refused(Message::kWidth)},
      {"HeightMaxInt", FileOf(WithHeight(maxInt)), RefusedShowingSize(Message::kHeight, 16, maxInt)},
      {"TopDown", FileOf(Encode(NoisyWith(16, 16, [](TBitmapRecipe& s) { s.topDown = true; }))), MeasuredAs(square)},
  };
}

// ---- PNG -----------------------------------------------------------------

// The pixels of `recipe` (bottom line first) as a PNG of `colour`, top line
// first: measured, it must give the bitmap's numbers.
Bytes PngOf(const TBitmapRecipe& recipe, TPngColour colour = TPngColour::Gray, bool interlaced = false) {
  TPngRecipe png = GrayPng(recipe.width, recipe.height, colour, 8, [&recipe](std::int32_t r, std::int32_t c) {
    return recipe.pixels[static_cast<std::size_t>(recipe.height - 1 - r) * recipe.width + c];
  });
  png.interlaced = interlaced;
  return EncodePng(png);
}

Bytes FlippedAt(Bytes file, std::size_t at) {
  file[at] ^= 0x01;
  return file;
}

Bytes PngDeclaring(Bytes file, std::uint32_t width, std::uint32_t height) {
  PatchPngChunk(file, "IHDR", 0, width);
  PatchPngChunk(file, "IHDR", 4, height);
  return file;
}

// Pixel (5, 7) of a 16 x 16 image changed after the fact.
Bytes PngWithPixel(TPngColour colour, const std::function<void(std::uint16_t* channels)>& change) {
  TPngRecipe png = GrayPng(16, 16, colour, 8, [](std::int32_t r, std::int32_t c) {
    return static_cast<std::uint16_t>((r * 16 + c) % 200);
  });
  change(&png.samples[static_cast<std::size_t>(5 * 16 + 7) * ChannelsOf(colour)]);
  return EncodePng(png);
}

std::vector<THostileCase> PngCases() {
  const TBitmapRecipe square = NoisyBitmap(16, 16);
  const Bytes png = PngOf(square);
  const std::size_t iend = FindPngChunk(png, "IEND");
  Bytes badZlib = png;
  badZlib[FindPngChunk(png, "IDAT") + 8] = 0x00;  // compression method 0: not deflate
  RestampPngChunk(badZlib, FindPngChunk(png, "IDAT"));
  TPngRecipe transparentKey = GrayPng(16, 16, TPngColour::Gray, 8, [](std::int32_t r, std::int32_t c) {
    return static_cast<std::uint16_t>(r + c);
  });
  transparentKey.transparentColour = {{30, 0, 0}};  // the bottom right pixel
  return {
      {"PngGray", FileOf(png, "input.png"), MeasuredAs(square)},
      {"PngInterlacedPalette", FileOf(PngOf(square, TPngColour::Palette, true), "input.png"), MeasuredAs(square)},
      {"PngOpaqueRgba", FileOf(PngOf(square, TPngColour::Rgba), "input.png"), MeasuredAs(square)},
      {"PngCutAfterSignature", FileOf(CutTo(png, 8), "input.png"), Refused(Message::kTruncated)},
      {"PngCutInImageData", FileOf(CutTo(png, iend - 30), "input.png"),
       RefusedShowingSize(Message::kTruncated, 16, 16)},
      {"PngEndChunkMissing", FileOf(CutTo(png, iend), "input.png"), RefusedShowingSize(Message::kTruncated, 16, 16)},
      {"PngHeaderChecksum", FileOf(FlippedAt(png, FindPngChunk(png, "IHDR") + 21), "input.png"), Refused(Message::kCorruptImage)},
      {"PngImageDataChecksum", FileOf(FlippedAt(png, iend - 2), "input.png"),
       RefusedShowingSize(Message::kCorruptImage, 16, 16)},
      {"PngBadZlibStream", FileOf(badZlib, "input.png"), RefusedShowingSize(Message::kCorruptImage, 16, 16)},
      {"PngZeroWidth", FileOf(PngDeclaring(png, 0, 16), "input.png"), Refused(Message::kCorruptImage)},
      {"PngZeroHeight", FileOf(PngDeclaring(png, 16, 0), "input.png"), Refused(Message::kCorruptImage)},
      {"PngTooManyPixels", FileOf(PngDeclaring(png, 65535, 65535), "input.png"),
       RefusedShowingSize(Message::kTooManyPixels, 65535, 65535)},
      // 17 GB of samples declared over 16 x 16 of data: the first row fails.
      {"PngHugeOverFewBytes", FileOf(PngDeclaring(PngOf(square, TPngColour::Rgba), 65535, 32767), "input.png"),
       RefusedShowingSize(Message::kCorruptImage, 65535, 32767)},
      {"PngColourPixel", FileOf(PngWithPixel(TPngColour::Rgb, [](std::uint16_t* rgb) { rgb[2] += 1; }), "input.png"),
       RefusedShowingSize(Message::kNotGray, 16, 16)},
      {"PngTranslucentPixel",
       FileOf(PngWithPixel(TPngColour::GrayAlpha, [](std::uint16_t* gray) { gray[1] = 0; }), "input.png"),
       RefusedShowingSize(Message::kTransparent, 16, 16)},
      {"PngTransparentColour", FileOf(EncodePng(transparentKey), "input.png"),
       RefusedShowingSize(Message::kTransparent, 16, 16)},
      {"JpegSignature", FileOf(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, "input.jpg"),
       Refused(Message::kLossyJpeg)},
  };
}

// ---- Tiff ------------------------------------------------------------------

// Tags of the first directory the cases lie in.
constexpr std::uint16_t kTiffImageWidth = 256;
constexpr std::uint16_t kTiffImageLength = 257;
constexpr std::uint16_t kTiffStripOffsets = 273;
constexpr std::uint16_t kTiffRowsPerStrip = 278;
constexpr std::uint16_t kTiffStripByteCounts = 279;
constexpr std::uint16_t kTiffTileOffsets = 324;
constexpr std::uint16_t kTiffCompressionDeflate = 8;

TTiffRecipe OneStripTiff(std::uint32_t width, std::uint32_t height, std::uint16_t compression = 1) {
  TTiffRecipe recipe = NoisyGrayTiff(width, height, 8, width + height);
  recipe.rowsPerStrip = height;
  recipe.compression = compression;
  return recipe;
}

// A huge image declared over the one small strip of a 16 x 16 file.
Bytes HugeDeclaredTiff(std::uint16_t compression) {
  const Bytes small = EncodeTiff(OneStripTiff(16, 16, compression));
  return WithTiffTag(WithTiffTag(WithTiffTag(small, kTiffImageWidth, 65535), kTiffImageLength, 32767),
                     kTiffRowsPerStrip, 32767);
}

// The bitmap with the same picture as an 8-bit gray Tiff recipe (a bitmap
// stores its bottom line first).
TBitmapRecipe BitmapOfTiff(const TTiffRecipe& tiff) {
  const auto width = static_cast<std::int32_t>(tiff.width);
  const auto height = static_cast<std::int32_t>(tiff.height);
  return GrayBitmap(width, height, [&](std::int32_t r, std::int32_t c) {
    return static_cast<std::uint8_t>(tiff.samples[static_cast<std::size_t>(height - 1 - r) * width + c]);
  });
}

// `recipe` with an alpha sample of `alpha` after each pixel's gray.
TTiffRecipe WithAlpha(TTiffRecipe recipe, std::uint32_t alpha) {
  std::vector<std::uint32_t> samples;
  for (const std::uint32_t gray : recipe.samples) samples.insert(samples.end(), {gray, alpha});
  recipe.samples = std::move(samples);
  recipe.samplesPerPixel = 2;
  recipe.extraSamples = 1;
  recipe.extraSampleKinds = {2};  // unassociated alpha
  return recipe;
}

// The picture of `tiff`, stored turned a quarter to the right (Orientation
// 6: the stored rows are the displayed columns, the first on the right).
TTiffRecipe TurnedRight(const TTiffRecipe& tiff) {
  TTiffRecipe turned = NoisyGrayTiff(tiff.height, tiff.width, 8);
  for (std::uint32_t y = 0; y < tiff.height; ++y) {
    for (std::uint32_t x = 0; x < tiff.width; ++x) {
      turned.samples[std::size_t{tiff.width - 1 - x} * tiff.height + y] = tiff.samples[std::size_t{y} * tiff.width + x];
    }
  }
  turned.orientation = 6;
  return turned;
}

std::vector<THostileCase> TiffCases() {
  const Bytes plain = EncodeTiff(OneStripTiff(40, 30));
  Bytes damaged = EncodeTiff(OneStripTiff(40, 30, kTiffCompressionDeflate));
  std::fill(damaged.begin() + 8, damaged.begin() + 40, 0xFF);  // the start of the strip's data
  TTiffRecipe floating = NoisyGrayTiff(20, 10, 16);
  floating.bitsPerSample = 32;
  floating.sampleFormat = 3;
  TTiffRecipe colour = GrayRgbTiff(20, 10, 8);
  colour.samples[(6 * 20 + 3) * 3 + 1] ^= 0x10;  // one green sample of row 6
  TTiffRecipe pages = NoisyGrayTiff(24, 18, 8, 5);
  pages.laterPages = {GrayRgbTiff(7, 7, 16), NoisyGrayTiff(30, 30, 8)};
  // Six 16 x 16 tiles under a declared 4392 x 45844: the tile offsets have
  // the wrong count, and libtiff ignores them.
  TTiffRecipe sixTiles = NoisyGrayTiff(96, 16, 8);
  sixTiles.tileWidth = sixTiles.tileLength = 16;
  TTiffRecipe oneTile = sixTiles;
  oneTile.width = 16;
  oneTile.samples.resize(16 * 16);
  TTiffRecipe fax = NoisyGrayTiff(301, 40, 1, 5);
  fax.photometric = 0;     // MinIsWhite
  fax.compression = 4;     // CCITT group 4
  fax.rowsPerStrip = 40;
  const Bytes faxBytes = EncodeTiff(fax);
  const TTiffRecipe upright = OneStripTiff(40, 30);
  TTiffRecipe translucent = WithAlpha(upright, 255);
  translucent.samples[2 * (7 * 40 + 5) + 1] = 128;
  TTiffRecipe signedSamples = upright;
  signedSamples.sampleFormat = 2;  // two's complement: the picture shifted down by 128
  for (std::uint32_t& sample : signedSamples.samples) sample ^= 0x80;
  TTiffRecipe colourPalette = upright;
  colourPalette.photometric = 3;
  colourPalette.colorMap.assign(256, {0, 0, 0});
  for (std::uint16_t i = 0; i < 256; ++i) colourPalette.colorMap[i] = {std::uint16_t(i * 257), std::uint16_t(i * 257), std::uint16_t(i * 257)};
  colourPalette.colorMap[upright.samples[77]] = {0, 65535, 0};
  // A palette of levels x 256 (as some writers store 8-bit levels): the
  // picture in 8 bits.
  TTiffRecipe shiftedPalette = upright;
  shiftedPalette.photometric = 3;
  for (std::uint16_t i = 0; i < 256; ++i) {
    const auto shifted = static_cast<std::uint16_t>(i * 256);
    shiftedPalette.colorMap.push_back({shifted, shifted, shifted});
  }
  TTiffRecipe cmyk = GrayRgbTiff(20, 10, 8);
  cmyk.samples.resize(20 * 10 * 4);
  cmyk.samplesPerPixel = 4;
  cmyk.photometric = 5;  // separated
  TTiffRecipe turnedHuge = NoisyGrayTiff(16, 16, 8);
  turnedHuge.orientation = 8;
  return {
      {"TiffSignatureAlone", FileOf(CutTo(plain, 4), "input.tif"), Refused(Message::kTruncated)},
      {"TiffCutInImageData", FileOf(CutTo(plain, plain.size() / 2), "input.tif"), Refused(Message::kTruncated)},
      {"TiffCutInLastByte", FileOf(CutTo(plain, plain.size() - 1), "input.tif"), Refused(Message::kTruncated)},
      {"TiffStripPastEnd", FileOf(WithTiffTag(plain, kTiffStripOffsets, 0x7FFFFFFF), "input.tif"),
       RefusedShowingSize(Message::kTruncated, 40, 30)},
      {"TiffCorruptDeflate", FileOf(damaged, "input.tif"), RefusedShowingSize(Message::kCorruptImage, 40, 30)},
      {"TiffHugeSizeOverFewBytes", FileOf(HugeDeclaredTiff(1), "input.tif"),
       RefusedShowingSize(Message::kTruncated, 65535, 32767)},
      {"TiffHugeSizeOverFewCompressedBytes", FileOf(HugeDeclaredTiff(kTiffCompressionDeflate), "input.tif"),
       RefusedShowingSize(Message::kCorruptImage, 65535, 32767)},
      {"TiffWidth0", FileOf(WithTiffTag(plain, kTiffImageWidth, 0), "input.tif"), Refused(Message::kCorruptImage)},
      {"TiffHeight0", FileOf(WithTiffTag(plain, kTiffImageLength, 0), "input.tif"), Refused(Message::kCorruptImage)},
      {"TiffFloat", FileOf(EncodeTiff(floating), "input.tif"), RefusedShowingSize(Message::kFloatingPoint, 20, 10)},
      {"TiffJpeg2000", FileOf(WithTiffTag(plain, 259, 34712), "input.tif"),
       RefusedShowingSize(Message::kUnsupportedCompression, 40, 30)},
      {"TiffThirtyTwoBitIntegers", FileOf(EncodeTiff(NoisyGrayTiff(20, 10, 32)), "input.tif"),
       RefusedShowingSize(Message::kUnsupportedSamples, 20, 10)},
      {"TiffCmyk", FileOf(EncodeTiff(cmyk), "input.tif"), RefusedShowingSize(Message::kNotGray, 20, 10)},
      {"TiffTranslucentPixel", FileOf(EncodeTiff(translucent), "input.tif"),
       RefusedShowingSize(Message::kTransparent, 40, 30)},
      {"TiffOpaqueAlpha", FileOf(EncodeTiff(WithAlpha(upright, 255)), "input.tif"), MeasuredAs(BitmapOfTiff(upright))},
      {"TiffSigned", FileOf(EncodeTiff(signedSamples), "input.tif"),
       WithNote(MeasuredAs(BitmapOfTiff(upright)), Message::kSignedSamples)},
      {"TiffPaletteColourInUse", FileOf(EncodeTiff(colourPalette), "input.tif"),
       RefusedShowingSize(Message::kNotGray, 40, 30)},
      {"TiffPaletteOfLevelsTimes256", FileOf(EncodeTiff(shiftedPalette), "input.tif"),
       MeasuredAs(BitmapOfTiff(upright))},
      {"TiffOrientationRightTop", FileOf(EncodeTiff(TurnedRight(upright)), "input.tif"), MeasuredAs(BitmapOfTiff(upright))},
      {"TiffTurnedTooLarge",
       FileOf(WithTiffTag(WithTiffTag(EncodeTiff(turnedHuge), kTiffImageWidth, 65535), kTiffImageLength, 4097), "input.tif"),
       RefusedShowingSize(Message::kTurnedTooLarge, 4097, 65535)},
      // Pixels the file does not hold are never invented.
      {"TiffTileOffsetsOfTheWrongCount",
       FileOf(WithTiffTag(WithTiffTag(EncodeTiff(sixTiles), kTiffImageWidth, 4392), kTiffImageLength, 45844), "input.tif"),
       RefusedShowingSize(Message::kCorruptImage, 4392, 45844)},
      {"TiffTileWithoutOffset", FileOf(WithTiffTag(EncodeTiff(oneTile), kTiffTileOffsets, 0), "input.tif"),
       RefusedShowingSize(Message::kCorruptImage, 16, 16)},
      {"TiffFaxDataEndsEarly",
       FileOf(WithTiffTag(faxBytes, kTiffStripByteCounts, static_cast<std::uint32_t>(faxBytes.size() / 3)), "input.tif"),
       RefusedShowingSize(Message::kCorruptImage, 301, 40)},
      {"TiffColourPixel", FileOf(EncodeTiff(colour), "input.tif"), RefusedShowingSize(Message::kNotGray, 20, 10)},
      {"TiffMultiPage", FileOf(EncodeTiff(pages), "input.tif"), [&] {
         TExpected expected = MeasuredAs(BitmapOfTiff(pages));
         expected.log.insert(expected.log.begin(), Message::kFirstPageOnly);
         return expected;
       }()},
  };
}

// ---- PGM and PPM ---------------------------------------------------------

Bytes Pnm(int form, std::int32_t width, std::int32_t height, std::uint32_t maxval) {
  return EncodePnm(NoisyPnm(form, width, height, maxval));
}

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

Bytes PnmPatchedFromEnd(Bytes bytes, std::size_t fromEnd, std::initializer_list<std::uint8_t> values) {
  std::size_t at = bytes.size() - fromEnd;
  for (const std::uint8_t value : values) bytes[at++] = value;
  return bytes;
}

// The bitmap of the same gray picture; a bitmap stores its bottom line first.
TBitmapRecipe BitmapOf(const TPnmRecipe& pnm) {
  return GrayBitmap(pnm.width, pnm.height, [&pnm](std::int32_t row, std::int32_t column) {
    const std::size_t at = static_cast<std::size_t>(pnm.height - 1 - row) * pnm.width + column;
    return static_cast<std::uint8_t>(pnm.samples[at]);
  });
}

// Samples below 256 written with maxval 65535: two bytes each in P5.
TPnmRecipe Wide(TPnmRecipe recipe) {
  recipe.maxval = 65535;
  return recipe;
}

std::vector<THostileCase> PnmCases() {
  const TPnmRecipe gray = NoisyPnm(5, 16, 16, 255);
  const TPnmRecipe plain = NoisyPnm(2, 16, 16, 255);
  const Bytes grayBytes = EncodePnm(gray);
  return {
      {"PgmMeasured", FileOf(grayBytes, "input.pgm"), MeasuredAs(BitmapOf(gray))},
      {"PgmSixteenBitMeasured", FileOf(EncodePnm(Wide(gray)), "input.pgm"), MeasuredAs(BitmapOf(gray))},
      {"PgmPlainMeasured", FileOf(EncodePnm(plain), "input.pgm"), MeasuredAs(BitmapOf(plain))},
      {"PgmCutInHeader", FileOf(Text("P5\n16 16\n"), "input.pgm"), RefusedShowingSize(Message::kCorruptImage, 16, 16)},
      {"PgmCutInPixels", FileOf(CutTo(grayBytes, grayBytes.size() - 5), "input.pgm"),
       RefusedShowingSize(Message::kTruncated, 16, 16)},
      {"PgmPlainCutInLastRow", FileOf(CutTo(EncodePnm(plain), EncodePnm(plain).size() - 9), "input.pgm"),
       RefusedShowingSize(Message::kTruncated, 16, 16)},
      {"PgmSampleAboveMaxval", FileOf(PnmPatchedFromEnd(Pnm(5, 16, 16, 200), 7, {201}), "input.pgm"),
       RefusedShowingSize(Message::kAboveMaxval, 16, 16)},
      {"PgmPlainSampleAboveMaxval", FileOf(Text("P2 12 12 100\n" + Repeated("7 ", 143) + "101\n"), "input.pgm"),
       RefusedShowingSize(Message::kAboveMaxval, 12, 12)},
      {"PgmMaxval65536", FileOf(Text("P5 16 16 65536\n" + std::string(512, '\1')), "input.pgm"),
       RefusedShowingSize(Message::kCorruptImage, 16, 16)},
      {"PgmGarbageSample", FileOf(Text("P2 12 12 255\n" + Repeated("1 ", 100) + "x " + Repeated("2 ", 50)), "input.pgm"),
       RefusedShowingSize(Message::kCorruptImage, 12, 12)},
      {"PgmHugeSizeOverFewBytes", FileOf(Text("P5 65535 32767 65535\n" + std::string(64, '\t')), "input.pgm"),
       RefusedShowingSize(Message::kTruncated, 65535, 32767)},
      {"PgmWidth0", FileOf(Text("P5 0 16 255\n"), "input.pgm"), TooSmall(0, 16, 0)},
      {"PgmHeight0", FileOf(Text("P5 16 0 255\n"), "input.pgm"), TooSmall(16, 0, 0)},
      {"PpmGrayMeasured", FileOf(EncodePnm(NoisyPnm(6, 16, 16, 255)), "input.ppm"),
       MeasuredAs(BitmapOf(NoisyPnm(6, 16, 16, 255)))},
      {"PpmColourPixel", FileOf(PnmPatchedFromEnd(Pnm(6, 16, 16, 255), 40, {1, 2, 3}), "input.ppm"),
       RefusedShowingSize(Message::kNotGray, 16, 16)},
  };
}

// ---- Paths ---------------------------------------------------------------

TPrepare Named(const std::string& name) { return FileOf(Noisy(16, 16), name); }

// A relative path of about `length` bytes ("./" repeated) to a real bitmap in
// the working folder.
TPrepare LongRelativePath(std::size_t length) {
  return [length](const std::filesystem::path& folder) {
    testing::WriteAllBytes(folder / "image.bmp", Noisy(16, 16));
    std::string path;
    while (path.size() + 2 + 9 <= length) path += "./";
    return path + "image.bmp";
  };
}

std::vector<THostileCase> PathCases() {
  const TBitmapRecipe square = NoisyBitmap(16, 16);
  return {
      // A folder makes mottlex-cli a table (TableModeTest); the run itself
      // refuses one like a FIFO (AnalysisRunTest).
      {"Fifo",
       [](const std::filesystem::path& f) {
         ::mkfifo((f / "pipe.bmp").c_str(), 0644);
         return (f / "pipe.bmp").string();
       },
       Refused(Message::kInputNotOpened)},
      {"DeviceZero", [](const std::filesystem::path& f) { return DeviceIn(f, "zero", testing::TDeviceKind::Zero); },
       Refused(Message::kInputNotOpened)},
      {"DeviceNull", [](const std::filesystem::path& f) { return DeviceIn(f, "null", testing::TDeviceKind::Null); },
       Refused(Message::kInputNotOpened)},
      {"Missing", [](const std::filesystem::path& f) { return (f / "missing.bmp").string(); },
       Refused(Message::kInputNotOpened)},
      {"EmptyPath", [](const std::filesystem::path&) { return std::string(); }, Refused(Message::kInputNotOpened)},
      // Linux opens no path longer than 4096 bytes, even to a real file.
      {"Path5000Bytes", LongRelativePath(5000), Refused(Message::kInputNotOpened)},
      {"Path5000BytesMissing",
       [](const std::filesystem::path& f) { return (f / std::string(5000 - f.string().size() - 1, 'x')).string(); },
       Refused(Message::kInputNotOpened)},
      // Far beyond the 255 bytes of a fixed path buffer, within the system's limit.
      {"Path4000Bytes", LongRelativePath(4000), MeasuredAs(square)},
      {"PathWithSpaces", Named("my scan 01 .bmp"), MeasuredAs(square)},
      {"PathWithQuotes", Named("it's \"quoted\".bmp"), MeasuredAs(square)},
      {"PathJapanese", Named("ノイズ画像.bmp"), MeasuredAs(square)},
      {"SymbolicLink",
       [](const std::filesystem::path& f) {
         testing::WriteAllBytes(f / "real.bmp", Noisy(16, 16));
         std::filesystem::create_symlink(f / "real.bmp", f / "link.bmp");
         return (f / "link.bmp").string();
       },
       MeasuredAs(square)},
  };
}

// With tiles asked for: a broken file ends as it does without them, a tile
// size the image cannot hold is refused before anything is measured, and a
// good file measures as without tiles. Memory stays bounded: the tiles are
// at most 524288.
std::vector<THostileCase> TileCases() {
  const TBitmapRecipe square = NoisyBitmap(16, 16);
  const Bytes oddBytes = Encode(NoisyBitmap(17, 16));
  const std::vector<std::string> four = {"--tiles", "4"};
  TExpected regionRefused = RefusedAsUsage(Message::kTileLarger, 16, 16);
  regionRefused.log.insert(regionRefused.log.begin(), "Region: 0,0,12,12");
  return {
      {"TilesOnRowsCutShort", FileOf(CutTo(oddBytes, kStandardPixelOffset + 8 * 20 + 4)),
       RefusedShowingSize(Message::kTruncated, 17, 16), four},
      {"TilesOnCorruptRle8", FileOf(Rle8({15, 7, 2, 7})), RefusedShowingSize(Message::kCorruptRle, 16, 16), four},
      {"TilesOnNoBitmap", FileOf(Text("BMxx")), Refused(Message::kTruncated), four},
      {"TilesMeasured", FileOf(Noisy(16, 16)), MeasuredAs(square), four},
      {"TilesMeasuredRle8", FileOf(Encode(NoisyWith(16, 16, [](TBitmapRecipe& s) { s.compression = 1; }))),
       MeasuredAs(square), four},
      // A top-down image 5 rows high: the tiles fit, the lags do not.
      {"TilesOnImageTooSmall", FileOf(Encode(NoisyWith(16, 5, [](TBitmapRecipe& s) { s.topDown = true; }))),
       TooSmall(16, 5, 6), {"--tiles", "2"}},
      {"TileWiderThanImage", FileOf(Noisy(16, 16)), RefusedAsUsage(Message::kTileLarger, 16, 16), {"--tiles", "17"}},
      {"TileOfTwentyDigits", FileOf(Noisy(16, 16)), RefusedAsUsage(Message::kTileLarger, 16, 16),
       {"--tiles", "99999999999999999999px"}},
      {"TileLargerThanRegion", FileOf(Noisy(16, 16)), regionRefused, {"--region", "0,0,12,12", "--tiles", "13"}},
      {"TileInMillimetresWithoutResolution", FileOf(Pnm(5, 16, 16, 255), "input.pgm"),
       RefusedAsUsage(Message::kTileWithoutResolution, 16, 16), {"--tiles", "1mm"}},
      // 72 dpi: 0.5 mm is 1.4 pixels.
      {"TileBelowTwoPixels", FileOf(Noisy(16, 16)), RefusedAsUsage(Message::kTileTooSmall, 16, 16),
       {"--tiles", "0.5mm"}},
      {"TooManyTiles", FileOf(Noisy(1450, 1450)), RefusedAsUsage(Message::kTooManyTiles, 1450, 1450),
       {"--tiles", "2"}},
  };
}

// ---- Running a case ------------------------------------------------------

// The result file a plain 40-byte-header bitmap of `recipe` gives.
std::string ReferenceResult(const TBitmapRecipe& recipe) {
  const testing::TTempFolder folder;
  testing::WriteAllBytes(folder / "reference.bmp", EncodeBitmap(recipe));
  const TCliRun run = RunCli((folder / "reference.bmp").string(), folder.Path());
  EXPECT_EQ(run.LogLines(), LogOf(MessageLines(Message::kSuccess))) << "the reference bitmap must measure";
  return ReadResultFile(folder.Path());
}

// How a case is run: as the case says, or also asking for the spectrum file.
enum class TRunWith { Nothing, Spectrum };

void ExpectRun(const TPrepare& prepare, const TExpected& expected, std::vector<std::string> options = {},
               TRunWith with = TRunWith::Nothing) {
  const testing::TTempFolder folder;
  testing::WriteAllText(folder / "resultSD.csv", kEarlierResult);
  const std::string argument = prepare(folder.Path());
  if (argument == kNoDeviceHere) GTEST_SKIP() << "no device node can be made here (root only)";

  if (with == TRunWith::Spectrum) options.insert(options.end(), {"--spectrum", "spectrum.csv", "--segment", "16"});
  options.insert(options.end(), {"--", argument});
  const TCliRun run = options.size() == 2 ? RunCli(argument, folder.Path()) : RunCliWith(options, folder.Path());
  // The spectrum file comes with a measured image only.
  EXPECT_EQ(std::filesystem::exists(folder / "spectrum.csv"),
            with == TRunWith::Spectrum && expected.result == TResultState::AsReference);

  EXPECT_EQ(run.exitStatus, expected.exitStatus) << run.standardError;
  EXPECT_EQ(run.LogLines(), LogOf(expected.log));
  EXPECT_EQ(run.Fields()["Image Size X"], expected.width);
  EXPECT_EQ(run.Fields()["Image Size Y"], expected.height);
  const std::string result = ReadResultFile(folder.Path());
  switch (expected.result) {
    case TResultState::Kept:
      EXPECT_EQ(result, kEarlierResult) << "a refused input must leave the earlier result file alone";
      EXPECT_EQ(run.Fields()["Stdev - Hori."], "NA");
      break;
    case TResultState::LinesWritten:
      EXPECT_EQ(ResultLineCount(result), expected.resultLines) << result;
      EXPECT_NE(run.standardError.find("11 x 11"), std::string::npos) << run.standardError;
      break;
    case TResultState::AsReference:
      EXPECT_EQ(ResultLineCount(result), 23) << result;
      EXPECT_EQ(result, ReferenceResult(*expected.reference)) << "numbers measured from the wrong bytes";
      break;
  }
}

class HostileInputTest : public ::testing::TestWithParam<THostileCase> {};

TEST_P(HostileInputTest, EndsWithItsMessageAndKeepsEarlierResult) {
  ExpectRun(GetParam().prepare, GetParam().expected, GetParam().options);
}

// The spectrum reads the same rows: every case ends the same way with it,
// and only a measured image leaves a spectrum file.
TEST_P(HostileInputTest, EndsTheSameWayWithTheSpectrum) {
  ExpectRun(GetParam().prepare, GetParam().expected, GetParam().options, TRunWith::Spectrum);
}

std::string CaseName(const ::testing::TestParamInfo<THostileCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Contents, HostileInputTest, ::testing::ValuesIn(ContentCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Png, HostileInputTest, ::testing::ValuesIn(PngCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Tiff, HostileInputTest, ::testing::ValuesIn(TiffCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Pnm, HostileInputTest, ::testing::ValuesIn(PnmCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Paths, HostileInputTest, ::testing::ValuesIn(PathCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Tiles, HostileInputTest, ::testing::ValuesIn(TileCases()), CaseName);

// ---- Repeat scans -----------------------------------------------------------
// A hostile file among repeat scans ends the run with its own message and
// the line naming the scan; nothing is measured and the earlier result file
// stays. A size declared far beyond the data is refused before anything of
// that size is held.

struct THostileRepeatCase {
  std::string name;
  std::function<std::vector<std::string>(const std::filesystem::path& folder)> prepare;  // the scans
  std::vector<std::string> log;  // after the start line
  std::string width = "pixels";  // the first scan's, once the rows are read
  int exitStatus = kExitFailed;
};

void PrintTo(const THostileRepeatCase& hostileCase, std::ostream* out) { *out << hostileCase.name; }

std::string Scan(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  testing::WriteAllBytes(folder / name, bytes);
  return (folder / name).string();
}

std::string NotMeasured(int scan, const std::string& name) {
  return "Error：スキャン " + std::to_string(scan) + " (" + name + ") を測定できません。";
}

std::vector<std::string> Then(std::vector<std::string> lines, const std::string& last) {
  lines.push_back(last);
  return lines;
}

// Each case: a 16 x 16 bitmap first, then the hostile scan.
std::vector<THostileRepeatCase> RepeatCases() {
  const Bytes first = Noisy(16, 16);
  const Bytes png = PngOf(NoisyBitmap(16, 16, 2));
  const std::size_t iend = FindPngChunk(png, "IEND");
  auto beside = [first](const std::string& name, const Bytes& bytes) {
    return [first, name, bytes](const std::filesystem::path& f) {
      return std::vector<std::string>{Scan(f, "a.bmp", first), Scan(f, name, bytes)};
    };
  };
  auto besideDevice = [first](const std::string& name, testing::TDeviceKind kind) {
    return [first, name, kind](const std::filesystem::path& f) {
      return std::vector<std::string>{Scan(f, "a.bmp", first), DeviceIn(f, name, kind)};
    };
  };
  TPngRecipe colour = GrayPng(16, 16, TPngColour::Rgb, 8, [](std::int32_t r, std::int32_t c) {
    return static_cast<std::uint16_t>(r * 16 + c);
  });
  colour.samples[(9 * 16 + 4) * 3] ^= 1;
  return {
      {"SecondScanEmpty", beside("b.bmp", {}), {Message::kNotBitmap, NotMeasured(2, "b.bmp")}},
      {"SecondScanJpeg", beside("b.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16}),
       {Message::kLossyJpeg, NotMeasured(2, "b.jpg")}},
      {"SecondScanDevZero", besideDevice("zero", testing::TDeviceKind::Zero),
       Then(MessageLines(Message::kInputNotOpened), NotMeasured(2, "zero"))},
      {"SecondScanFifo",
       [first](const std::filesystem::path& f) {
         ::mkfifo((f / "pipe.bmp").c_str(), 0644);
         return std::vector<std::string>{Scan(f, "a.bmp", first), (f / "pipe.bmp").string()};
       },
       Then(MessageLines(Message::kInputNotOpened), NotMeasured(2, "pipe.bmp"))},
      {"FirstScanMissing",
       [png](const std::filesystem::path& f) {
         return std::vector<std::string>{(f / "gone.bmp").string(), Scan(f, "b.png", png)};
       },
       Then(MessageLines(Message::kInputNotOpened), NotMeasured(1, "gone.bmp"))},
      {"SecondScanHugeTiffDeclared", beside("b.tif", HugeDeclaredTiff(1)),
       Then(MessageLines(Message::kTruncated), NotMeasured(2, "b.tif"))},
      {"SecondScanHugePgmDeclared", beside("b.pgm", Text("P5 65535 32767 65535\n" + std::string(64, '\t'))),
       Then(MessageLines(Message::kTruncated), NotMeasured(2, "b.pgm"))},
      {"SecondScanOfAnotherSize", beside("b.bmp", Noisy(16, 17)),
       {"Error：スキャン 2 (b.bmp) のサイズ 16 x 17 がスキャン 1 の 16 x 16 と異なります。"
        "同じターゲットを同じ設定で読み取ったスキャンを指定してください。"}},
      {"SecondScanSixteenBit", beside("b.pgm", EncodePnm(Wide(NoisyPnm(5, 16, 16, 255)))),
       {"Error：スキャン 2 (b.pgm) のサンプル (16 bit, 0～65535) がスキャン 1 (8 bit, 0～255) と異なります。"
        "同じビット深度のスキャンを指定してください。"}},
      {"StreamedBitmapBesidePng",
       [png](const std::filesystem::path& f) {
         const Bytes grayBitmap24 = Encode(NoisyWith(16, 16, [](TBitmapRecipe& recipe) {
           recipe.bitsPerPixel = 24;
           recipe.paletteEntries = 0;
         }));
         return std::vector<std::string>{Scan(f, "a.png", png), Scan(f, "b.bmp", grayBitmap24)};
       },
       {"Error：スキャン 2 (b.bmp) は行の順序がほかのスキャンと逆です (BMP は下の行から記録されます)。"
        "同じ形式で保存したスキャンを指定してください。"}},
      // Found while the rows are read: the first scan's size is shown by then.
      {"SecondScanCutInImageData", beside("b.png", CutTo(png, iend - 30)),
       Then(MessageLines(Message::kTruncated), NotMeasured(2, "b.png")), "16"},
      {"SecondScanColourPixel", beside("b.png", EncodePng(colour)), {Message::kNotGray, NotMeasured(2, "b.png")}, "16"},
      {"SixtyFiveScans",
       [first](const std::filesystem::path& f) { return std::vector<std::string>(65, Scan(f, "a.bmp", first)); },
       {"Error：繰り返しスキャンは 64 枚までです。"}},
      {"SameScanSixtyFourTimes",
       [first](const std::filesystem::path& f) { return std::vector<std::string>(64, Scan(f, "a.bmp", first)); },
       MessageLines(Message::kSuccess), "16", kExitMeasured},
  };
}

class HostileRepeatTest : public ::testing::TestWithParam<THostileRepeatCase> {};

TEST_P(HostileRepeatTest, EndsWithItsMessageAndKeepsEarlierResult) {
  const THostileRepeatCase& c = GetParam();
  const testing::TTempFolder folder;
  testing::WriteAllText(folder / "resultSD.csv", kEarlierResult);
  std::vector<std::string> arguments{"--repeat", "--"};
  for (const std::string& scan : c.prepare(folder.Path())) {
    if (scan == kNoDeviceHere) GTEST_SKIP() << "no device node can be made here (root only)";
    arguments.push_back(scan);
  }

  const TCliRun run = RunCliWith(arguments, folder.Path());

  EXPECT_EQ(run.exitStatus, c.exitStatus) << run.standardError;
  EXPECT_EQ(run.LogLines(), LogOf(c.log));
  EXPECT_EQ(run.Fields()["Image Size X"], c.width);
  if (c.exitStatus == kExitMeasured) {
    EXPECT_EQ(ResultLineCount(ReadResultFile(folder.Path())), 23);
    EXPECT_NE(run.standardOutput.find("Temporal SD: 0.00000\n"), std::string::npos) << run.standardOutput;
  } else {
    EXPECT_EQ(ReadResultFile(folder.Path()), kEarlierResult)
        << "a refused scan must leave the earlier result file alone";
    EXPECT_EQ(run.standardOutput.find("Temporal SD"), std::string::npos);
  }
}

std::string RepeatCaseName(const ::testing::TestParamInfo<THostileRepeatCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Repeat, HostileRepeatTest, ::testing::ValuesIn(RepeatCases()), RepeatCaseName);

// ---- Spectrum options that make no sense -------------------------------

// A bad value is the caller's mistake: a usage error before any reading, the
// earlier result file kept and no spectrum file.
TEST(HostileSpectrumOptionTest, ABadValueIsAUsageError) {
  const std::vector<std::vector<std::string>> cases = {
      {"--segment", "15"},        {"--segment", "4097"},         {"--segment", "-256"},
      {"--segment", "1e3"},       {"--segment", "99999999999"},  {"--peak-ratio", "1"},
      {"--peak-ratio", "nan"},    {"--peak-ratio", "inf"},       {"--peak-ratio", "-10"},
      {"--peak-neighbours", "0"}, {"--spectrum-plot", "s.bmp"},  {"--spectrum="},
      {"--peak-neighbours", "1"}, {"--peaks="},
  };
  for (const std::vector<std::string>& options : cases) {
    SCOPED_TRACE(options.front() + " " + options.back());
    const testing::TTempFolder folder;
    testing::WriteAllText(folder / "resultSD.csv", kEarlierResult);
    testing::WriteAllBytes(folder / "image.bmp", Noisy(16, 16));
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"--spectrum", "spectrum.csv", "image.bmp"});
    if (options.front() == "--spectrum=") arguments = {"--spectrum=", "image.bmp"};
    if (options.front() == "--peaks=") arguments = {"--peaks=", "--spectrum", "spectrum.csv", "image.bmp"};
    const TCliRun run = RunCliWith(arguments, folder.Path());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(ReadResultFile(folder.Path()), kEarlierResult);
    EXPECT_FALSE(std::filesystem::exists(folder / "spectrum.csv"));
  }
}

// ---- Headers cut at every byte -------------------------------------------

struct THeaderLayout {
  std::uint32_t infoHeaderSize;
  std::size_t sizeReadAt;  // bytes needed before width and height are known
};

// Every byte of the file and information headers, where each field the
// loader reads ends; through the palette, which no check looks into, a cut
// every 61 bytes and the last byte before the pixels.
std::size_t NextCut(std::size_t cut, const THeaderLayout& layout, std::size_t pixelOffset) {
  const std::size_t headersEnd = 14 + layout.infoHeaderSize;
  if (cut <= headersEnd || cut + 1 == pixelOffset) return cut + 1;
  return std::min(cut + 61, pixelOffset - 1);
}

// A file cut anywhere before its pixel data: no signature below two bytes,
// a truncated file from there on, with the size shown once the part of the
// information header holding it is in the file.
TEST(HostileHeaderCutTest, EveryCutBeforeThePixelDataIsRefused) {
  for (const THeaderLayout layout :
       {THeaderLayout{40, 54}, THeaderLayout{12, 26}, THeaderLayout{108, 54}, THeaderLayout{124, 54}}) {
    const TBitmapRecipe recipe = NoisyWith(16, 16, [&](TBitmapRecipe& s) { s.infoHeaderSize = layout.infoHeaderSize; });
    const Bytes bytes = EncodeBitmap(recipe);
    const std::size_t pixelOffset = bytes.size() - 16 * 16;
    for (std::size_t cut = 0; cut < pixelOffset; cut = NextCut(cut, layout, pixelOffset)) {
      SCOPED_TRACE("info header " + std::to_string(layout.infoHeaderSize) + ", file cut to " + std::to_string(cut) +
                   " bytes");
      const TExpected expected = cut < 2                   ? Refused(Message::kNotBitmap)
                                 : cut < layout.sizeReadAt ? Refused(Message::kTruncated)
                                                           : RefusedShowingSize(Message::kTruncated, 16, 16);
      ExpectRun(FileOf(CutTo(bytes, cut)), expected);
      if (::testing::Test::HasFailure()) return;  // one cut's report is enough
    }
  }
}

}  // namespace
}  // namespace mottlex::robustness
