/*
 * Each call encodes one gray picture wholly in memory and then writes it in a single step, so
 * every format starts from the same top-row-first samples. Bytes picks the encoder; the bitmap
 * forms reverse the row order, and the other forms keep it. An empty result stands for failure and
 * becomes an exception before any file is written. NoisePicture supplies repeatable input for
 * this.
 */
#include "PictureFiles.h"

#include <random>
#include <stdexcept>

#include "BitmapWriter.h"
#include "PngWriter.h"
#include "PnmWriter.h"
#include "TempFolder.h"
#include "TiffWriter.h"

namespace mottlex::testing {
namespace {

std::uint16_t At(const TPicture& picture, std::int32_t r, std::int32_t c) {
  return picture.samples[static_cast<std::size_t>(r) * picture.width + c];
}

std::vector<std::uint8_t> BitmapBytes(const TPicture& picture, std::uint16_t bitsPerPixel) {
  // The bitmap's store order is bottom line first.
  TBitmapRecipe recipe = GrayBitmap(picture.width, picture.height, [&](std::int32_t r, std::int32_t c) {
    // Here r counts stored lines: with height 4, r = 0 reads picture row 3. Without the reversal
    // the picture would come out upside down.
    return static_cast<std::uint8_t>(At(picture, picture.height - 1 - r, c));
  });
  recipe.bitsPerPixel = bitsPerPixel;
  // Pixels of 24 bits hold their colours directly, so no palette goes with them.
  if (bitsPerPixel != 8) recipe.paletteEntries = 0;
  return EncodeBitmap(recipe);
}

std::vector<std::uint8_t> TiffBytes(const TPicture& picture, int bits) {
  TTiffRecipe recipe;
  recipe.width = static_cast<std::uint32_t>(picture.width);
  recipe.height = static_cast<std::uint32_t>(picture.height);
  recipe.bitsPerSample = static_cast<std::uint16_t>(bits);
  recipe.samples.assign(picture.samples.begin(), picture.samples.end());
  return EncodeTiff(recipe);
}

std::vector<std::uint8_t> Bytes(const TPicture& picture, TPictureFormat format, int bits) {
  switch (format) {
    case TPictureFormat::Bitmap: return BitmapBytes(picture, 8);
    case TPictureFormat::GrayBitmap24: return BitmapBytes(picture, 24);
    case TPictureFormat::Png:
      return EncodePng(GrayPng(picture.width, picture.height, TPngColour::Gray, bits,
                               [&](std::int32_t r, std::int32_t c) { return At(picture, r, c); }));
    case TPictureFormat::Tiff: return TiffBytes(picture, bits);
    case TPictureFormat::Pgm: {
      const TPnmRecipe recipe{5, picture.width, picture.height, bits == 16 ? 65535u : 255u, picture.samples};
      return EncodePnm(recipe);
    }
  }
  // Reached only by a value outside the cases above; WritePicture takes the empty result as a
  // failure.
  return {};
}

}  // namespace

std::string WritePicture(const std::filesystem::path& folder, const std::string& name, const TPicture& picture,
                         TPictureFormat format, int bits) {
  const std::vector<std::uint8_t> bytes = Bytes(picture, format, bits);
  if (bytes.empty()) throw std::runtime_error("cannot encode " + name);
  WriteAllBytes(folder / name, bytes);
  return (folder / name).string();
}

TPicture NoisePicture(std::int32_t width, std::int32_t height, std::uint32_t maxValue, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::uint32_t> sample(0, maxValue);
  TPicture picture{width, height, {}};
  // The count is 64-bit because 50000 x 50000 would already overflow a 32-bit product.
  for (std::int64_t i = 0; i < std::int64_t{width} * height; ++i) {
    picture.samples.push_back(static_cast<std::uint16_t>(sample(random)));
  }
  return picture;
}

}  // namespace mottlex::testing
