// Writes PNG files from sample values through libpng: the fixtures of the
// tests and the fuzz corpus. Also edits written files at the chunk level, to
// make the damaged files the reader must refuse.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mottlex {

enum class TPngColour { Gray, GrayAlpha, Palette, Rgb, Rgba };

struct TPngRecipe {
  std::int32_t width = 0;
  std::int32_t height = 0;
  TPngColour colour = TPngColour::Gray;
  int bitDepth = 8;
  // Raw values, top row first, channels of a pixel together (palette: the
  // index): samples[(r * width + c) * channels + k].
  std::vector<std::uint16_t> samples;
  bool interlaced = false;
  std::vector<std::array<std::uint8_t, 3>> palette;
  // tRNS: alpha per palette entry, or the one transparent gray (first value)
  // or RGB colour.
  std::vector<std::uint8_t> paletteAlpha;
  std::optional<std::array<std::uint16_t, 3>> transparentColour;
  // pHYs, written when set: pixels per unit in x and y, and whether the unit
  // is the metre.
  std::optional<std::array<std::uint32_t, 2>> pixelsPerUnit;
  bool unitIsMetre = true;
};

int ChannelsOf(TPngColour colour);

// A recipe whose every channel of pixel (r, c) is value(r, c); palette
// images get the 256 gray entries, value the index.
TPngRecipe GrayPng(std::int32_t width, std::int32_t height, TPngColour colour, int bitDepth,
                   const std::function<std::uint16_t(std::int32_t row, std::int32_t column)>& value);

// The encoded file; empty when libpng refuses the recipe.
std::vector<std::uint8_t> EncodePng(const TPngRecipe& recipe);

// Chunk-level edits. A chunk is found by its 4-letter type; `offset` is the
// position of its length field. npos when absent.
std::size_t FindPngChunk(const std::vector<std::uint8_t>& file, const char* type);
// Recomputes the CRC of the chunk at `offset` after its bytes were changed.
void RestampPngChunk(std::vector<std::uint8_t>& file, std::size_t offset);
// Sets a big-endian 32-bit value inside the data of chunk `type` and fixes its CRC.
void PatchPngChunk(std::vector<std::uint8_t>& file, const char* type, std::size_t dataOffset, std::uint32_t value);
// Removes every chunk of `type`.
std::vector<std::uint8_t> WithoutPngChunk(std::vector<std::uint8_t> file, const char* type);

}  // namespace mottlex
