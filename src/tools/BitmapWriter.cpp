#include "BitmapWriter.h"

#include <fstream>

namespace mottlex {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

std::uint64_t RowBytes(const TBitmapRecipe& recipe) {
  return (static_cast<std::uint64_t>(recipe.width) * recipe.bitsPerPixel + 31) / 32 * 4;
}

void PutInfoHeader(std::vector<std::uint8_t>& out, const TBitmapRecipe& recipe, std::uint32_t imageBytes) {
  const std::uint32_t storedHeight = static_cast<std::uint32_t>(recipe.topDown ? -recipe.height : recipe.height);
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
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, recipe.paletteEntries);
  Put32(out, 0);
  // Later header versions: masks, colour space and so on, all zero here.
  for (std::uint32_t i = 40; i < recipe.infoHeaderSize; ++i) out.push_back(0);
}

void PutPalette(std::vector<std::uint8_t>& out, const TBitmapRecipe& recipe) {
  const bool core = recipe.infoHeaderSize == 12;
  for (std::uint32_t i = 0; i < recipe.paletteEntries; ++i) {
    const auto gray = static_cast<std::uint8_t>(i);
    for (int channel = 0; channel < 3; ++channel) out.push_back(gray);
    if (!core) out.push_back(0);
  }
}

void PutPixelRows(std::vector<std::uint8_t>& out, const TBitmapRecipe& recipe) {
  const std::uint64_t rowBytes = RowBytes(recipe);
  for (std::int32_t fileRow = 0; fileRow < recipe.height; ++fileRow) {
    const std::int32_t storeRow = recipe.topDown ? recipe.height - 1 - fileRow : fileRow;
    std::uint64_t written = 0;
    if (recipe.bitsPerPixel == 8 && !recipe.pixels.empty()) {
      const auto* row = recipe.pixels.data() + static_cast<std::size_t>(storeRow) * recipe.width;
      out.insert(out.end(), row, row + recipe.width);
      written = static_cast<std::uint64_t>(recipe.width);
    }
    const std::uint8_t fill = recipe.bitsPerPixel == 8 ? recipe.alignmentFill : 0;
    for (; written < rowBytes; ++written) out.push_back(fill);
  }
}

}  // namespace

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
    return static_cast<std::uint8_t>(state >> 24);
  });
}

std::vector<std::uint8_t> EncodeBitmap(const TBitmapRecipe& recipe) {
  const std::uint32_t paletteBytes = recipe.paletteEntries * (recipe.infoHeaderSize == 12 ? 3 : 4);
  const std::uint32_t offset = 14 + recipe.infoHeaderSize + paletteBytes;
  const auto imageBytes = static_cast<std::uint32_t>(RowBytes(recipe) * static_cast<std::uint64_t>(recipe.height));

  std::vector<std::uint8_t> out;
  out.reserve(offset + imageBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + imageBytes);
  Put32(out, 0);  // two reserved words
  Put32(out, offset);
  PutInfoHeader(out, recipe, imageBytes);
  PutPalette(out, recipe);
  PutPixelRows(out, recipe);
  return out;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return !file.fail();
}

}  // namespace mottlex
