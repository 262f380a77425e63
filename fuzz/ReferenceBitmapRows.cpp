/*
 * Works out the pixels in two stages: RLE8 commands or stored rows give samples, and an 8-bit
 * image whose palette is not the identity then has them turned into gray levels. The result passes
 * by value from stage to stage, and its failedRow bounds the rows the palette stage looks at. The
 * layout must be an accepted one, since stored rows are read without a check against the file's
 * size.
 */
#include "ReferenceBitmapRows.h"

namespace mottlex::fuzz {
namespace {

// Stops at bit 31, so a zero mask gives 31 and the shift never reaches 32; 0x00FF0000 gives 16.
int LowestOne(std::uint32_t mask) {
  int bit = 0;
  while (bit < 31 && (mask >> bit & 1) == 0) ++bit;
  return bit;
}

TReferencePixels Failing(TReferencePixels pixels, std::int32_t row, TLoadOutcome outcome) {
  pixels.failedRow = row;
  pixels.outcome = outcome;
  return pixels;
}

// RLE8, command by command on a position (x, y) in file order. Runs may
// reach the row's alignment to 4 pixels; pixels past the row are dropped.
TReferencePixels RunLengthPixels(const std::uint8_t* file, std::size_t size, const TReferenceLayout& layout) {
  TReferencePixels pixels;
  const std::int64_t width = layout.width;
  const std::int64_t aligned = (width + 3) / 4 * 4;
  const std::int64_t height = layout.height;
  // Every pixel starts as index 0 and keeps it when an end of line, a delta or an early end of
  // bitmap skips it.
  pixels.rows.assign(static_cast<std::size_t>(height), std::vector<std::uint16_t>(static_cast<std::size_t>(width), 0));
  std::size_t at = static_cast<std::size_t>(layout.pixelOffset);
  std::int64_t x = 0;
  std::int64_t y = 0;
  while (y < height) {
    if (at + 2 > size) {
      if (at == size && y == height - 1 && x >= width) break;  // last row full, no end of bitmap
      return Failing(pixels, static_cast<std::int32_t>(y), TLoadOutcome::InputTruncated);
    }
    const int first = file[at];
    const int second = file[at + 1];
    if (first > 0) {
      // With width 5 and aligned 8, a run of 8 from x = 0 writes 5 pixels and leaves x at 8; a
      // further run in that row fails.
      if (x + first > aligned) return Failing(pixels, static_cast<std::int32_t>(y), TLoadOutcome::CorruptRle);
      for (int i = 0; i < first && x + i < width; ++i) pixels.rows[y][x + i] = static_cast<std::uint16_t>(second);
      x += first;
      at += 2;
    } else if (second == 0) {
      ++y;
      x = 0;
      at += 2;
    } else if (second == 1) {
      break;
    } else if (second == 2) {
      if (at + 4 > size) return Failing(pixels, static_cast<std::int32_t>(y), TLoadOutcome::InputTruncated);
      const int dx = file[at + 2];
      const int dy = file[at + 3];
      // A delta is held to the true width, not the aligned one, so after a run into the padding
      // even dx = 0 fails.
      if (x + dx > width || y + dy > height - 1) return Failing(pixels, static_cast<std::int32_t>(y), TLoadOutcome::CorruptRle);
      x += dx;
      y += dy;
      at += 4;
    } else {
      if (x + second > aligned) return Failing(pixels, static_cast<std::int32_t>(y), TLoadOutcome::CorruptRle);
      // Literal indices are padded to an even count: 3 take 4 bytes. A run too long for the row is
      // corrupt even when the file also ends inside it.
      const std::size_t padded = static_cast<std::size_t>(second + second % 2);
      if (at + 2 + padded > size) return Failing(pixels, static_cast<std::int32_t>(y), TLoadOutcome::InputTruncated);
      for (int i = 0; i < second && x + i < width; ++i) pixels.rows[y][x + i] = file[at + 2 + i];
      x += second;
      at += 2 + padded;
    }
  }
  pixels.failedRow = static_cast<std::int32_t>(height);
  return pixels;
}

// Uncompressed rows: indices as stored, or the common value of three
// channels, a colour pixel failing its row; else, with bit fields, a pixel
// whose alpha bits are not all set (it is not opaque).
TReferencePixels StoredPixels(const std::uint8_t* file, const TReferenceLayout& layout) {
  TReferencePixels pixels;
  const int bytesPerPixel = layout.bitsPerPixel / 8;
  for (std::int32_t row = 0; row < layout.height; ++row) {
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(layout.width));
    bool colour = false;
    bool translucent = false;
    for (std::int32_t c = 0; c < layout.width; ++c) {
      const std::uint8_t* pixel = file + layout.pixelOffset + layout.rowStride * static_cast<std::uint64_t>(row) +
                                  static_cast<std::uint64_t>(c) * bytesPerPixel;
      int blue = pixel[0];
      int green = bytesPerPixel > 1 ? pixel[1] : blue;
      int red = bytesPerPixel > 1 ? pixel[2] : blue;
      if (layout.bitfields) {
        // The top byte is widened before its shift, since an int shifted by 24 could reach the
        // sign bit.
        const std::uint32_t word = pixel[0] | pixel[1] << 8 | pixel[2] << 16 | std::uint32_t{pixel[3]} << 24;
        red = static_cast<int>(word >> LowestOne(layout.masks[0]) & 0xFF);
        green = static_cast<int>(word >> LowestOne(layout.masks[1]) & 0xFF);
        blue = static_cast<int>(word >> LowestOne(layout.masks[2]) & 0xFF);
        // A zero alpha mask makes both sides 0, so the pixel counts as opaque.
        translucent = translucent || (word & layout.alphaMask) != layout.alphaMask;
      }
      colour = colour || red != green || green != blue;
      samples[c] = static_cast<std::uint16_t>(blue);
    }
    // Judged once the row is complete, so colour wins over translucency wherever in the row each
    // occurs.
    if (colour) return Failing(pixels, row, TLoadOutcome::NotEightBit);
    if (translucent) return Failing(pixels, row, TLoadOutcome::Transparent);
    pixels.rows.push_back(samples);
  }
  pixels.failedRow = layout.height;
  return pixels;
}

bool IsGray(const std::array<std::uint8_t, 3>& entry) { return entry[0] == entry[1] && entry[1] == entry[2]; }

// Indices to gray levels, when no used entry is a colour.
TReferencePixels ThroughPalette(TReferencePixels pixels, const TReferenceLayout& layout) {
  // Two passes, because a colour used in a late row keeps the indices of all rows, so none may be
  // replaced before every row is seen. The first pass skips indices without an entry; they fail
  // only when no used entry is a colour.
  const std::size_t entries = layout.palette.size();
  for (std::int32_t row = 0; row < pixels.failedRow; ++row) {
    for (const std::uint16_t index : pixels.rows[row]) {
      if (index < entries && !IsGray(layout.palette[index])) pixels.paletteIndices = true;
    }
  }
  if (pixels.paletteIndices) return pixels;
  for (std::int32_t row = 0; row < pixels.failedRow; ++row) {
    for (std::uint16_t& sample : pixels.rows[row]) {
      if (sample >= entries) return Failing(pixels, row, TLoadOutcome::CorruptImage);
      sample = layout.palette[sample][0];
    }
  }
  return pixels;
}

}  // namespace

TReferencePixels ReferencePixelsOf(const std::uint8_t* file, std::size_t size, const TReferenceLayout& layout) {
  TReferencePixels pixels = layout.runLength ? RunLengthPixels(file, size, layout) : StoredPixels(file, layout);
  if (layout.bitsPerPixel != 8 || layout.identityPalette) return pixels;
  return ThroughPalette(std::move(pixels), layout);
}

}  // namespace mottlex::fuzz
