/*
 * Turns a recipe into the bytes of a BMP file. EncodeBitmap works out the sizes first, because the
 * headers state them ahead of the data, then appends file header, information header, masks,
 * palette and pixels to one vector in that order. Pixel data takes one of two paths, run-length
 * codes or padded plain rows, and both take their rows in the order StoreRowsInFileOrder gives.
 * GrayBitmap and NoisyBitmap only fill recipes, and WriteBytes puts finished bytes on disk.
 */
#include "BitmapWriter.h"

#include <algorithm>
#include <bit>
#include <fstream>

namespace mottlex {
namespace {

// Low byte first, as BMP files store their numbers. Bits above the 16th are dropped, so a negative
// height passed as unsigned keeps its low 16 bits.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

constexpr std::uint32_t kRunLength8 = 1;
constexpr std::uint32_t kBitfields = 3;
constexpr std::size_t kMasksBytes = 12;

bool WritesRle8(const TBitmapRecipe& recipe) {
  return recipe.bitsPerPixel == 8 && recipe.compression == kRunLength8;
}

// Masks after a 40-byte header; longer headers hold them.
bool MasksFollowHeader(const TBitmapRecipe& recipe) {
  return recipe.compression == kBitfields && recipe.infoHeaderSize == 40;
}

// Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
// 32 = 4 words, 16 bytes. The width is widened before the multiplication so that the product
// cannot overflow 32 bits.
std::uint64_t RowBytes(const TBitmapRecipe& recipe) {
  return (static_cast<std::uint64_t>(recipe.width) * recipe.bitsPerPixel + 31) / 32 * 4;
}

void PutMasks(std::vector<std::uint8_t>& out, const TBitmapRecipe& recipe) {
  Put32(out, recipe.redMask);
  Put32(out, recipe.greenMask);
  Put32(out, recipe.blueMask);
}

void PutInfoHeader(std::vector<std::uint8_t>& out, const TBitmapRecipe& recipe, std::uint32_t imageBytes) {
  // The cast keeps the two's complement bits, so a top-down height of 240 is stored as 0xFFFFFF10.
  const std::uint32_t storedHeight = static_cast<std::uint32_t>(recipe.topDown ? -recipe.height : recipe.height);
  // The core header ends after its 4 + 2 + 2 + 2 + 2 = 12 bytes and has no fields for compression,
  // image size, resolution or palette count.
  if (recipe.infoHeaderSize == 12) {
    Put32(out, 12);
    Put16(out, static_cast<std::uint32_t>(recipe.width));
    Put16(out, storedHeight);
    Put16(out, 1);
    Put16(out, recipe.bitsPerPixel);
    return;
  }
  Put32(out, recipe.infoHeaderSize);
  Put32(out, static_cast<std::uint32_t>(recipe.width));
  Put32(out, storedHeight);
  Put16(out, 1);  // planes
  Put16(out, recipe.bitsPerPixel);
  Put32(out, recipe.compression);
  Put32(out, imageBytes);
  Put32(out, static_cast<std::uint32_t>(recipe.pixelsPerMetreX));
  Put32(out, static_cast<std::uint32_t>(recipe.pixelsPerMetreY));
  Put32(out, recipe.paletteEntries);
  Put32(out, 0);
  // Later header versions: masks, colour space and so on; all zero here
  // apart from the masks of bit fields.
  const std::size_t end = out.size() + recipe.infoHeaderSize - 40;
  // A 40-byte header has no room for masks, and EncodeBitmap puts them after it. From 52 bytes on
  // the three colour masks fit inside, from 56 the alpha mask too.
  if (recipe.compression == kBitfields && recipe.infoHeaderSize >= 40 + kMasksBytes) PutMasks(out, recipe);
  if (recipe.compression == kBitfields && recipe.infoHeaderSize >= 40 + kMasksBytes + 4) Put32(out, recipe.alphaMask);
  // Fills the header up to the size it declares, since the palette must start right after it. With
  // bit fields and 108 bytes, 56 are written by now and 52 zeros follow. The max lets this resize
  // grow the buffer but not cut it.
  out.resize(std::max(out.size(), end), 0);
}

void PutPalette(std::vector<std::uint8_t>& out, const TBitmapRecipe& recipe) {
  // Core palettes have three bytes an entry, the others a fourth, zero byte. EncodeBitmap counts
  // on the same sizes for its pixel offset, so the two must change together.
  const bool core = recipe.infoHeaderSize == 12;
  for (std::uint32_t i = 0; i < recipe.paletteEntries; ++i) {
    const auto gray = static_cast<std::uint8_t>(i);
    const std::array<std::uint8_t, 3> rgb = i < recipe.palette.size() ? recipe.palette[i] : std::array{gray, gray, gray};
    // The recipe lists red first, the file wants blue first.
    out.insert(out.end(), {rgb[2], rgb[1], rgb[0]});
    if (!core) out.push_back(0);
  }
}

// Shifts the value up to the mask's lowest set bit and cuts what falls outside: 0x5A under
// 0x0000FF00 becomes 0x00005A00. A zero mask is caught first, because countr_zero would give 32
// and a shift by the full width is undefined.
std::uint32_t Placed(std::uint8_t value, std::uint32_t mask) {
  return mask == 0 ? 0 : (std::uint32_t{value} << std::countr_zero(mask)) & mask;
}

// One 24- or 32-bit pixel of gray level `gray`, its red channel moved off
// the gray level when `colour`.
void PutTrueColourPixel(std::vector<std::uint8_t>& out, const TBitmapRecipe& recipe, std::uint8_t gray, bool colour,
                        bool translucent) {
  // Flipping one bit makes red differ from any gray level: 0x80 becomes 0xC0, 0xC0 becomes 0x80.
  const std::uint8_t red = colour ? static_cast<std::uint8_t>(gray ^ 0x40) : gray;
  if (recipe.compression == kBitfields) {
    // Clears the top bit of an unbroken mask: 0xFF000000 & 0x7F800000 leaves 0x7F000000, an alpha
    // of 127 out of 255.
    const std::uint32_t alpha = translucent ? recipe.alphaMask & (recipe.alphaMask >> 1) : recipe.alphaMask;
    Put32(out, Placed(red, recipe.redMask) | Placed(gray, recipe.greenMask) | Placed(gray, recipe.blueMask) | alpha);
    return;
  }
  out.insert(out.end(), {gray, gray, red});
  if (recipe.bitsPerPixel == 32) out.push_back(0);
}

// The store rows of the recipe in the order the file holds them.
std::vector<std::int32_t> StoreRowsInFileOrder(const TBitmapRecipe& recipe) {
  std::vector<std::int32_t> rows;
  for (std::int32_t fileRow = 0; fileRow < recipe.height; ++fileRow) {
    // Store row 0 is the bottom line, which a bottom-up file also holds first, so only top-down
    // files reverse the order: three rows come out as 2, 1, 0.
    rows.push_back(recipe.topDown ? recipe.height - 1 - fileRow : fileRow);
  }
  return rows;
}

void PutPixelRow(std::vector<std::uint8_t>& out, const TBitmapRecipe& recipe, std::int32_t storeRow) {
  // Writing nothing is allowed here and for depths other than 8, 24 and 32: PutPixelRows then
  // makes up the whole row.
  if (recipe.pixels.empty()) return;
  const std::size_t first = static_cast<std::size_t>(storeRow) * recipe.width;
  const auto* row = recipe.pixels.data() + first;
  if (recipe.bitsPerPixel == 8) {
    out.insert(out.end(), row, row + recipe.width);
  } else if (recipe.bitsPerPixel == 24 || recipe.bitsPerPixel == 32) {
    for (std::int32_t c = 0; c < recipe.width; ++c) {
      // The recipe's lists index the whole picture, not the row, hence first + c. Each pixel
      // searches both lists from the start, which suits short lists.
      const auto listed = [&](const std::vector<std::size_t>& pixels) {
        return std::find(pixels.begin(), pixels.end(), first + c) != pixels.end();
      };
      PutTrueColourPixel(out, recipe, row[c], listed(recipe.colourPixels), listed(recipe.translucentPixels));
    }
  }
}

void PutPixelRows(std::vector<std::uint8_t>& out, const TBitmapRecipe& recipe) {
  const std::uint64_t rowBytes = RowBytes(recipe);
  for (const std::int32_t storeRow : StoreRowsInFileOrder(recipe)) {
    const std::size_t start = out.size();
    PutPixelRow(out, recipe, storeRow);
    // A row that got no pixel bytes at another depth than 8 is filled with zeros, so that
    // alignmentFill does not turn up as picture data. After real pixels only the padding takes it:
    // 5 samples of 8 bits are followed by 3 fill bytes.
    const bool pixelsWritten = recipe.bitsPerPixel == 8 || out.size() > start;
    const std::uint8_t fill = pixelsWritten ? recipe.alignmentFill : 0;
    while (out.size() - start < rowBytes) out.push_back(fill);
  }
}

std::vector<std::uint8_t> RunLengthData(const TBitmapRecipe& recipe) {
  // A stream made by hand goes out untouched, so it must bring its own end markers.
  if (recipe.rleData) return *recipe.rleData;
  std::vector<std::vector<std::uint8_t>> rows;
  for (const std::int32_t storeRow : StoreRowsInFileOrder(recipe)) {
    if (recipe.pixels.empty()) {  // as the other depths without pixels: zeros
      rows.emplace_back(static_cast<std::size_t>(recipe.width), 0);
      continue;
    }
    const auto first = recipe.pixels.begin() + static_cast<std::ptrdiff_t>(storeRow) * recipe.width;
    rows.emplace_back(first, first + recipe.width);
  }
  if (recipe.rleAlignedRows) {
    // A row of 5 indices grows to (5 + 3) / 4 * 4 = 8.
    for (auto& row : rows) row.resize((row.size() + 3) / 4 * 4, 0);
  }
  return EncodeRle8(rows);
}

// Counts the equal bytes from `at` on, which must lie inside the row. The result is at least 1 and
// stops at 255, the largest count one byte holds; a longer run goes on as the next one.
std::size_t EqualRunAt(const std::vector<std::uint8_t>& row, std::size_t at) {
  std::size_t end = at + 1;
  while (end < row.size() && end - at < 255 && row[end] == row[at]) ++end;
  return end - at;
}

// Splits the row into equal runs and literal stretches: 7 7 7 7 1 2 3 becomes 04 07, then 00 03 01
// 02 03 and a zero to make it even.
void PutRle8Row(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& row) {
  std::size_t at = 0;
  while (at < row.size()) {
    const std::size_t run = EqualRunAt(row, at);
    if (run >= 3) {
      out.insert(out.end(), {static_cast<std::uint8_t>(run), row[at]});
      at += run;
      continue;
    }
    // The stretch ends where a run of three or more starts, so pairs stay inside it. The run at
    // `at` is shorter than that, so `end` moves by at least one and the outer loop cannot stall.
    std::size_t end = at;
    while (end < row.size() && end - at < 255 && EqualRunAt(row, end) < 3) ++end;
    const std::size_t length = end - at;
    // After a zero byte, 0, 1 and 2 are the codes for end of line, end of bitmap and a jump, so an
    // absolute run needs a length of 3 or more. One or two leftover bytes go out as runs of one.
    if (length >= 3) {
      out.insert(out.end(), {0, static_cast<std::uint8_t>(length)});
      out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(at), row.begin() + static_cast<std::ptrdiff_t>(end));
      // Absolute runs are padded to an even number of bytes; the length does not count the
      // padding.
      if (length % 2 == 1) out.push_back(0);
    } else {
      for (std::size_t i = at; i < end; ++i) out.insert(out.end(), {1, row[i]});
    }
    at = end;
  }
}

}  // namespace

// Calls `value` row by row from store row 0, left to right. NoisyBitmap's generator carries its
// state from call to call, so its image depends on this order.
TBitmapRecipe GrayBitmap(std::int32_t width, std::int32_t height,
                         const std::function<std::uint8_t(std::int32_t, std::int32_t)>& value) {
  TBitmapRecipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) recipe.pixels[static_cast<std::size_t>(r) * width + c] = value(r, c);
  }
  return recipe;
}

TBitmapRecipe NoisyBitmap(std::int32_t width, std::int32_t height, std::uint32_t seed) {
  std::uint32_t state = seed * 2654435761u + 1;
  return GrayBitmap(width, height, [&state](std::int32_t, std::int32_t) {
    state = state * 1664525u + 1013904223u;  // a plain LCG: same image everywhere
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    return static_cast<std::uint8_t>(state >> 24);
  });
}

std::vector<std::uint8_t> EncodeRle8(const std::vector<std::vector<std::uint8_t>>& rows) {
  std::vector<std::uint8_t> out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    PutRle8Row(out, rows[r]);
    // The end of bitmap closes the last row, so no end of line goes before it. Without rows the
    // output is just 0, 1.
    if (r + 1 < rows.size()) out.insert(out.end(), {0, 0});
  }
  out.insert(out.end(), {0, 1});
  return out;
}

std::vector<std::uint8_t> EncodeBitmap(const TBitmapRecipe& recipe) {
  const std::uint32_t paletteBytes = recipe.paletteEntries * (recipe.infoHeaderSize == 12 ? 3 : 4);
  const std::uint32_t masksBytes = MasksFollowHeader(recipe) ? kMasksBytes : 0;
  // Bytes ahead of the pixels: 14 for the file header, then the rest. The default recipe gives 14
  // + 40 + 0 + 256 * 4 = 1078.
  const std::uint32_t offset = 14 + recipe.infoHeaderSize + masksBytes + paletteBytes;
  // Encoded before anything is written, because the length of run-length data is known only
  // afterwards and both headers state it.
  const std::vector<std::uint8_t> runLengthData = WritesRle8(recipe) ? RunLengthData(recipe) : std::vector<std::uint8_t>{};
  const auto imageBytes = WritesRle8(recipe)
                              ? static_cast<std::uint32_t>(runLengthData.size())
                              : static_cast<std::uint32_t>(RowBytes(recipe) * static_cast<std::uint64_t>(recipe.height));

  std::vector<std::uint8_t> out;
  out.reserve(offset + imageBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + imageBytes);
  Put32(out, 0);  // two reserved words
  Put32(out, offset);
  PutInfoHeader(out, recipe, imageBytes);
  if (MasksFollowHeader(recipe)) PutMasks(out, recipe);
  PutPalette(out, recipe);
  if (WritesRle8(recipe)) {
    out.insert(out.end(), runLengthData.begin(), runLengthData.end());
  } else {
    PutPixelRows(out, recipe);
  }
  return out;
}

// Closing before the check makes errors of the last flush count. If the open fails, the stream
// stays failed through the write and the result is false.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return !file.fail();
}

}  // namespace mottlex
