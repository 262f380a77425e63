// Writes the fuzzers' seed corpus: well-formed bitmaps of every header form
// and size class, and their near misses; PNG files of every form the PNG
// reader meets; PGM, PPM and PBM files of every form; Tiff files of every
// stored form, sample form and orientation; a few files of no format at
// all; repeat scans of one picture in several forms; arrays in memory of
// every layout. Usage: make-fuzz-seeds FOLDER (bitmaps and files of no
// format go to FOLDER/run, header-target inputs to FOLDER/header, PNG files
// to FOLDER/png, PNM files to FOLDER/pnm, Tiff files to FOLDER/tiff,
// repeat-scan inputs to FOLDER/repeat, array inputs to FOLDER/array).
#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "ArrayInput.h"
#include "BitmapWriter.h"
#include "PngWriter.h"
#include "PnmWriter.h"
#include "RepeatInput.h"
#include "TiffWriter.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The name becomes the file's stem in both the run and the header folder, so no two seeds may
// share one. The recipe is encoded later, in main.
struct TSeed {
  std::string name;
  mottlex::TBitmapRecipe recipe;
};

// `change` is a plain function pointer, so the lambdas passed in may not capture anything. It runs
// after the noise is made and can therefore rely on recipe.pixels, as the palette seeds do.
mottlex::TBitmapRecipe Noisy(std::int32_t width, std::int32_t height,
                             void (*change)(mottlex::TBitmapRecipe&) = nullptr) {
  // The noise seed comes from the size alone: 12 x 12 gives 12 * 31 + 12 = 384. Seeds of one size
  // thus start from the same pixels and differ just by their change, and a second run of the tool
  // asks for the same noise again.
  mottlex::TBitmapRecipe recipe = mottlex::NoisyBitmap(width, height, static_cast<std::uint32_t>(width * 31 + height));
  if (change != nullptr) change(recipe);
  return recipe;
}

// A 32-bit bit-fields bitmap with a V5 header and an alpha mask: every
// pixel opaque but the `translucent` ones.
mottlex::TBitmapRecipe AlphaMasked(std::vector<std::size_t> translucent) {
  mottlex::TBitmapRecipe recipe = Noisy(12, 12);
  recipe.bitsPerPixel = 32;
  recipe.compression = 3;
  // The 124-byte header has a field for the alpha mask, which the 40-byte one lacks.
  recipe.infoHeaderSize = 124;
  recipe.paletteEntries = 0;
  recipe.alphaMask = 0xFF000000u;
  // Indices must stay below 12 * 12 = 144; the one translucent seed uses 77.
  recipe.translucentPixels = std::move(translucent);
  return recipe;
}

// The level is cut to 8 bits, so callers keep it within 0..255. With all three parts equal, the
// order of the colours does not matter.
std::array<std::uint8_t, 3> Gray(int level) {
  const auto value = static_cast<std::uint8_t>(level);
  return {value, value, value};
}

// The pixels as indices 0..15 into a short palette of gray levels 0, 17, ...
void CompactPalette(mottlex::TBitmapRecipe& recipe) {
  // The remainder keeps each pixel inside the 16 entries added below; without it a pixel of 200
  // would point past the palette.
  for (std::uint8_t& pixel : recipe.pixels) pixel = static_cast<std::uint8_t>(pixel % 16);
  recipe.paletteEntries = 16;
  // Appends, so the recipe's palette must still be empty. Steps of 17 spread 16 entries over the
  // full range, since 15 * 17 = 255.
  for (int i = 0; i < 16; ++i) recipe.palette.push_back(Gray(17 * i));
}

// Flat stretches among the noise, so that RLE8 has runs of both kinds.
mottlex::TBitmapRecipe Blotchy(std::int32_t width, std::int32_t height, void (*change)(mottlex::TBitmapRecipe&)) {
  mottlex::TBitmapRecipe recipe = Noisy(width, height);
  for (std::size_t i = 0; i < recipe.pixels.size(); ++i) {
    // Of every 21 pixels the first 7 become flat: 0..6, then 21..27, and so on, with 14 noisy ones
    // between. The count runs through the whole image, so a stretch may cross a row's end: in a
    // picture 13 wide, 21..27 starts in row 1 and ends in row 2.
    if (i / 7 % 3 == 0) recipe.pixels[i] = 90;
  }
  // Runs after the flat stretches are set, so a change that rewrites pixels sees them:
  // CompactPalette turns 90 into index 10, which shows gray 170, and the stretch stays flat.
  change(recipe);
  return recipe;
}

// RLE8 with every escape: end of line early, delta, absolute runs odd and
// even, end of bitmap before the last row.
mottlex::TBitmapRecipe HandMadeRle8() {
  mottlex::TBitmapRecipe recipe;
  recipe.width = 12;
  recipe.height = 6;
  recipe.compression = 1;
  recipe.paletteEntries = 0;
  // A pair is a count and a value; a count of 0 starts an escape. Here 4, 9 gives four pixels of
  // 9, then 0, 3 copies the three bytes 1, 2, 3 and a zero pads them to an even count, and 0, 0
  // ends the row at 7 of its 12 pixels. In row 2 the delta's 3 columns, four copied pixels and a
  // run of five make exactly 12. An even absolute run such as 5, 6, 7, 8 has no pad byte.
  recipe.rleData = Bytes{4, 9, 0, 3, 1, 2, 3, 0, 0, 0,  // row 0: run, odd absolute run, end of line
                         0, 2, 3, 1,                    // delta: row 1 is 0, row 2 from column 3
                         0, 4, 5, 6, 7, 8, 5, 200, 0, 0,  // row 2
                         12, 40, 0, 0,                  // row 3
                         0, 1};                         // end of bitmap: rows 4 and 5 are 0
  return recipe;
}

// RLE8 whose commands end exactly at the edges: a delta to the end of a row
// and onto the last row, runs that fill a row, data that ends with the last
// row full; one byte more anywhere is corrupt.
mottlex::TBitmapRecipe EdgeRle8() {
  mottlex::TBitmapRecipe recipe;
  recipe.width = 8;
  recipe.height = 4;
  recipe.compression = 1;
  recipe.paletteEntries = 0;  // a small file puts each command within the fuzzer's reach
  // Row 0 reaches column 8, just past its last pixel, by a run of 3 and a delta of 5. Row 1
  // reaches it by 5 copied pixels and a run of 3; the zero after the five bytes is their pad to an
  // even count.
  recipe.rleData = Bytes{3, 1, 0, 2, 5, 0, 0, 0,         // row 0: run, delta to the row's end
                         0, 5, 1, 2, 3, 4, 5, 0, 3, 6,  // row 1: odd absolute run, run to the end
                         0, 2, 0, 2,                    // delta onto the last row
                         0, 8, 1, 2, 3, 4, 5, 6, 7, 8};  // last row full, no end of bitmap
  return recipe;
}

// The changes are made while the list is built, but nothing is encoded yet. main writes each
// recipe whole and cut twice, to both the run and the header folder, so one entry here makes six
// files.
std::vector<TSeed> Seeds() {
  return {
      {"noisy-11x11", Noisy(11, 11)},
      {"noisy-16x16", Noisy(16, 16)},
      {"noisy-17x13", Noisy(17, 13)},
      {"noisy-64x48", Noisy(64, 48)},
      {"narrow-5x100", Noisy(5, 100)},
      {"one-pixel", Noisy(1, 1)},
      {"width-0", Noisy(0, 12)},
      {"height-0", Noisy(12, 0)},
      {"uniform-20x20", mottlex::GrayBitmap(20, 20, [](std::int32_t, std::int32_t) { return std::uint8_t{255}; })},
      {"top-down-19x14", Noisy(19, 14, [](mottlex::TBitmapRecipe& s) { s.topDown = true; })},
      {"core-header", Noisy(13, 12, [](mottlex::TBitmapRecipe& s) { s.infoHeaderSize = 12; })},
      {"v4-header", Noisy(12, 12, [](mottlex::TBitmapRecipe& s) { s.infoHeaderSize = 108; })},
      {"v5-header", Noisy(14, 11, [](mottlex::TBitmapRecipe& s) { s.infoHeaderSize = 124; })},
      {"short-palette", Noisy(12, 12, [](mottlex::TBitmapRecipe& s) { s.paletteEntries = 16; })},
      {"no-palette", Noisy(12, 12, [](mottlex::TBitmapRecipe& s) { s.paletteEntries = 0; })},
      {"depth-24", Noisy(12, 12,
                         [](mottlex::TBitmapRecipe& s) {
                           // At 24 bits the pixels carry their own colours, so no palette is
                           // written. Twelve pixels take 36 bytes, which needs no padding to a
                           // multiple of 4.
                           s.bitsPerPixel = 24;
                           s.paletteEntries = 0;
                         })},
      {"depth-24-core", Noisy(13, 11,
                              [](mottlex::TBitmapRecipe& s) {
                                // Thirteen pixels take 39 bytes, so these rows end in one byte of
                                // padding, unlike the 36-byte rows of the seed above.
                                s.bitsPerPixel = 24;
                                s.infoHeaderSize = 12;
                                s.paletteEntries = 0;
                              })},
      {"depth-24-colour", Noisy(12, 12,
                                [](mottlex::TBitmapRecipe& s) {
                                  s.bitsPerPixel = 24;
                                  s.paletteEntries = 0;
                                  // An index into the 144 pixels; a smaller picture would need a
                                  // smaller number.
                                  s.colourPixels = {100};
                                })},
      {"depth-32", Noisy(11, 13,
                         [](mottlex::TBitmapRecipe& s) {
                           // Four-byte pixels fill a multiple of 4 at any width, so an odd width
                           // of 11 still gives rows without padding.
                           s.bitsPerPixel = 32;
                           s.paletteEntries = 0;
                         })},
      {"bitfields-32", Noisy(12, 12,
                             [](mottlex::TBitmapRecipe& s) {
                               s.bitsPerPixel = 32;
                               s.compression = 3;
                               s.paletteEntries = 0;
                               // Red lies in the top byte and the lowest byte belongs to no
                               // colour. A reader that ignores the masks and takes the usual blue,
                               // green, red order would read that unused byte as blue.
                               s.redMask = 0xFF000000u;
                               s.greenMask = 0x00FF0000u;
                               s.blueMask = 0x0000FF00u;
                             })},
      {"bitfields-32-v5-top-down", Noisy(12, 12,
                                         [](mottlex::TBitmapRecipe& s) {
                                           s.bitsPerPixel = 32;
                                           s.compression = 3;
                                           // A V5 header holds the masks within its 124 bytes,
                                           // whereas with a 40-byte header they follow it, so the
                                           // two bit-fields seeds can lead a reader to different
                                           // places.
                                           s.infoHeaderSize = 124;
                                           s.topDown = true;
                                           s.paletteEntries = 0;
                                         })},
      {"bitfields-32-v5-alpha", AlphaMasked({})},
      {"bitfields-32-v5-alpha-translucent", AlphaMasked({77})},
      {"rle8-blotchy", Blotchy(40, 12, [](mottlex::TBitmapRecipe& s) { s.compression = 1; })},
      {"rle8-escapes", HandMadeRle8()},
      {"rle8-edges", EdgeRle8()},
      {"rle8-wide-2001x2", Blotchy(2001, 2, [](mottlex::TBitmapRecipe& s) { s.compression = 1; })},
      {"rle8-aligned-rows-13x11", Blotchy(13, 11,
                                          [](mottlex::TBitmapRecipe& s) {
                                            s.compression = 1;
                                            s.rleAlignedRows = true;
                                            s.paletteEntries = 0;
                                          })},
      {"wide-2001x3", Noisy(2001, 3)},
      {"depth-4", Noisy(12, 12,
                        [](mottlex::TBitmapRecipe& s) {
                          // Four bits can index 16 colours, so the palette is full for this depth.
                          s.bitsPerPixel = 4;
                          s.paletteEntries = 16;
                        })},
      {"depth-1", Noisy(12, 12,
                        [](mottlex::TBitmapRecipe& s) {
                          // One bit can index two colours, so two entries are all the palette
                          // needs.
                          s.bitsPerPixel = 1;
                          s.paletteEntries = 2;
                        })},
      {"rle8", Noisy(12, 12, [](mottlex::TBitmapRecipe& s) { s.compression = 1; })},
      // Palettes other than the identity: gray levels measured, or the
      // indices when a colour entry is used.
      {"palette-compact", Noisy(12, 12, [](mottlex::TBitmapRecipe& s) { CompactPalette(s); })},
      {"palette-compact-rle8", Blotchy(20, 12,
                                       [](mottlex::TBitmapRecipe& s) {
                                         CompactPalette(s);
                                         s.compression = 1;
                                       })},
      {"palette-inverted-core", Noisy(13, 11,
                                      [](mottlex::TBitmapRecipe& s) {
                                        // The 12-byte header goes with palette entries of 3 bytes
                                        // instead of 4, so this seed also tests the entry size.
                                        s.infoHeaderSize = 12;
                                        // Index 0 shows white and index 255 black; a reader that
                                        // took the indices for gray levels would get the picture
                                        // inverted.
                                        for (int i = 0; i < 256; ++i) s.palette.push_back(Gray(255 - i));
                                      })},
      {"palette-colour-used", Noisy(12, 12,
                                    [](mottlex::TBitmapRecipe& s) {
                                      // All 256 entries must exist before the next line, which
                                      // picks one by a pixel's value.
                                      for (int i = 0; i < 256; ++i) s.palette.push_back(Gray(i));
                                      // The entry is chosen through a pixel, so at least one pixel
                                      // is sure to use the colour. A fixed entry might be used by
                                      // none of the 144 pixels, and the seed would then be a gray
                                      // picture.
                                      s.palette[s.pixels[5]] = {10, 20, 30};
                                    })},
  };
}

// Header-target input: 4 bytes of length beyond the bytes given, then the
// start of the file.
Bytes HeaderInput(const Bytes& file) {
  // The cut keeps the seeds small, while the length in front still tells the full size. A file of
  // 1000 bytes keeps 128 and records 872, written as 68 03 00 00 in hexadecimal; the header target
  // adds 128 and 872 to get 1000 back. A file of 128 bytes or fewer is kept whole with a length of
  // 0.
  const std::size_t kept = std::min<std::size_t>(file.size(), 128);
  const auto extra = static_cast<std::uint32_t>(file.size() - kept);
  Bytes input{static_cast<std::uint8_t>(extra), static_cast<std::uint8_t>(extra >> 8),
              static_cast<std::uint8_t>(extra >> 16), static_cast<std::uint8_t>(extra >> 24)};
  input.insert(input.end(), file.begin(), file.begin() + static_cast<std::ptrdiff_t>(kept));
  return input;
}

// The header copy is not tried when the run copy fails. Both subfolders must already exist; main
// creates them.
bool WriteSeed(const fs::path& folder, const std::string& name, const Bytes& file) {
  return mottlex::WriteBytes((folder / "run" / (name + ".bmp")).string(), file) &&
         mottlex::WriteBytes((folder / "header" / (name + ".bin")).string(), HeaderInput(file));
}

struct TPngSeed {
  std::string name;
  mottlex::TPngRecipe recipe;
};

// The default 13 x 9 leaves a part-filled last byte in each row at depths of 1, 2 and 4, where 13
// samples do not end on a byte boundary.
mottlex::TPngRecipe NoisyPng(mottlex::TPngColour colour, int bitDepth, std::int32_t width = 13,
                             std::int32_t height = 9, bool interlaced = false) {
  // Needs more than 16 bits, since depth 16 gives 65536 levels.
  const std::uint32_t levels = 1u << bitDepth;  // palette images: every index
  mottlex::TPngRecipe recipe =
      mottlex::GrayPng(width, height, colour, bitDepth, [levels](std::int32_t r, std::int32_t c) {
        // A fixed formula in place of a random source, so each run makes the same picture. The
        // remainder is taken after the exclusive or and keeps samples within the depth: at depth
        // 1, row 1 column 0 gives 40503 % 2 = 1.
        return static_cast<std::uint16_t>((static_cast<std::uint32_t>(r) * 40503u ^ static_cast<std::uint32_t>(c) * 9973u) %
                                          levels);
      });
  recipe.interlaced = interlaced;
  return recipe;
}

std::vector<TPngSeed> PngSeeds() {
  using mottlex::TPngColour;
  std::vector<TPngSeed> seeds = {
      {"gray-1", NoisyPng(TPngColour::Gray, 1)},
      {"gray-2", NoisyPng(TPngColour::Gray, 2)},
      {"gray-4", NoisyPng(TPngColour::Gray, 4)},
      {"gray-8", NoisyPng(TPngColour::Gray, 8)},
      {"gray-16", NoisyPng(TPngColour::Gray, 16)},
      {"palette-1", NoisyPng(TPngColour::Palette, 1)},
      {"palette-4", NoisyPng(TPngColour::Palette, 4)},
      {"palette-8", NoisyPng(TPngColour::Palette, 8)},
      {"rgb-8", NoisyPng(TPngColour::Rgb, 8)},
      {"rgb-16", NoisyPng(TPngColour::Rgb, 16)},
      {"gray-alpha-8", NoisyPng(TPngColour::GrayAlpha, 8)},
      {"gray-alpha-16", NoisyPng(TPngColour::GrayAlpha, 16)},
      {"rgba-8", NoisyPng(TPngColour::Rgba, 8)},
      {"rgba-16", NoisyPng(TPngColour::Rgba, 16)},
      {"interlaced-gray-4", NoisyPng(TPngColour::Gray, 4, 17, 11, true)},
      {"interlaced-rgb-16", NoisyPng(TPngColour::Rgb, 16, 9, 9, true)},
      {"interlaced-palette-2", NoisyPng(TPngColour::Palette, 2, 8, 8, true)},
      {"one-pixel", NoisyPng(TPngColour::Gray, 8, 1, 1)},
      {"wide-row", NoisyPng(TPngColour::Gray, 16, 600, 2)},
  };
  // The three seeds built from here on need fields that NoisyPng does not take, so each is changed
  // as a copy and then added to the list.
  auto gray8 = NoisyPng(TPngColour::Gray, 8);
  gray8.transparentColour = {{7, 0, 0}};
  gray8.pixelsPerUnit = {{3780, 3780}};
  seeds.push_back({"gray-8-trns-phys", gray8});
  auto rgb = NoisyPng(TPngColour::Rgb, 8);
  rgb.transparentColour = {{9, 9, 9}};
  // Flipping the lowest bit moves the sample by one and can never leave 0..255, so its pixel is no
  // longer gray whatever the noise gave.
  rgb.samples[5] ^= 1;  // a colour pixel
  seeds.push_back({"rgb-8-trns-colour", rgb});
  auto palette = NoisyPng(TPngColour::Palette, 4);
  // Four alpha values for a 4-bit palette: PNG lets the list be shorter than the palette and
  // treats the remaining entries as opaque. Index 2 is fully transparent and index 3 partly.
  palette.paletteAlpha = {255, 255, 0, 128};
  // Index 3 is thus both coloured and translucent, so a reader meets two reasons to treat it
  // specially in one entry.
  palette.palette[3] = {10, 20, 30};
  seeds.push_back({"palette-4-trns-colour", palette});
  return seeds;
}

// The header cut keeps 30 bytes. The signature takes 8 and the header chunk 25, so the file stops
// at 30 of 33, inside that chunk's checksum.
bool WritePngSeeds(const fs::path& folder) {
  bool ok = true;
  for (const TPngSeed& seed : PngSeeds()) {
    const Bytes file = mottlex::EncodePng(seed.recipe);
    const fs::path path = folder / "png" / seed.name;
    // The test for an empty file guards the cuts as well: once ok is false, && skips the lines
    // below, and they never step beyond the ends of an empty vector.
    ok = ok && !file.empty() && mottlex::WriteBytes(path.string() + ".png", file);
    // Cut in the header, in the image data and before the end chunk.
    ok = ok && mottlex::WriteBytes(path.string() + "-cut-header.png", Bytes(file.begin(), file.begin() + 30));
    // The end chunk takes 12 bytes and a chunk's checksum 4, so with the image data just before
    // the end chunk, 20 bytes also remove the last 4 bytes of compressed data.
    ok = ok && mottlex::WriteBytes(path.string() + "-cut-data.png", Bytes(file.begin(), file.end() - 20));
    // The end chunk is exactly 12 bytes: no data, but a length, a type and a checksum of 4 bytes
    // each. What is left ends on a chunk boundary.
    ok = ok && mottlex::WriteBytes(path.string() + "-cut-end.png", Bytes(file.begin(), file.end() - 12));
  }
  return ok;
}

// Tiff forms, small enough for the fuzzer's input size. Numbers are
// libtiff's: compression 5 LZW, 8 Deflate, 32773 PackBits; photometric 0
// min-is-white, 2 RGB, 3 palette.
mottlex::TTiffRecipe Tiff(mottlex::TTiffRecipe recipe, void (*change)(mottlex::TTiffRecipe&) = nullptr) {
  // The recipe is taken by value, so each entry of the table changes its own copy and can be
  // written as one expression.
  if (change != nullptr) change(recipe);
  return recipe;
}

// Each pixel's gray followed by an alpha sample of `alpha`.
void WithAlpha(mottlex::TTiffRecipe& recipe, std::uint32_t alpha) {
  std::vector<std::uint32_t> samples;
  // Steps by the old samplesPerPixel, which is why the count is raised after the loop. Gray
  // samples 5, 6 with alpha 255 become 5, 255, 6, 255; an RGB pixel grows from three samples to
  // four. The list must hold whole pixels and samplesPerPixel must not be 0.
  for (std::size_t i = 0; i < recipe.samples.size(); i += recipe.samplesPerPixel) {
    samples.insert(samples.end(), recipe.samples.begin() + i, recipe.samples.begin() + i + recipe.samplesPerPixel);
    samples.push_back(alpha);
  }
  recipe.samples = std::move(samples);
  ++recipe.samplesPerPixel;
  recipe.extraSamples = 1;
  // Kind 2 is libtiff's number for alpha that has not been multiplied into the colours. It
  // describes the one extra sample counted on the line above.
  recipe.extraSampleKinds = {2};
}

std::vector<std::pair<std::string, mottlex::TTiffRecipe>> TiffSeeds() {
  using mottlex::GrayRgbTiff;
  using mottlex::NoisyGrayTiff;
  using R = mottlex::TTiffRecipe;
  // Pictures are only as large as each form needs. Sides that are not multiples of the tile or
  // strip size are deliberate, as they produce part-filled tiles and short last strips.
  return {
      {"gray8", NoisyGrayTiff(24, 20, 8)},
      {"gray16-big-endian", Tiff(NoisyGrayTiff(24, 20, 16), [](R& r) { r.bigEndian = true; })},
      {"min-is-white", Tiff(NoisyGrayTiff(24, 20, 8), [](R& r) { r.photometric = 0; })},
      {"lzw-predictor16", Tiff(NoisyGrayTiff(24, 20, 16), [](R& r) {
         r.compression = 5;
         // Predictor 2 stores each sample as its difference from the one to its left, so a reader
         // has to add them up again after decompressing.
         r.predictor = 2;
       })},
      {"deflate8-strips", Tiff(NoisyGrayTiff(24, 20, 8), [](R& r) {
         r.compression = 8;
         // Twenty rows in strips of 6 make four strips, the last holding just 2 rows.
         r.rowsPerStrip = 6;
       })},
      {"packbits8", Tiff(NoisyGrayTiff(24, 20, 8), [](R& r) { r.compression = 32773; })},
      {"tiles-edges", Tiff(NoisyGrayTiff(40, 20, 8), [](R& r) {
         // A 40 x 20 picture takes 3 x 2 tiles. The last column of tiles uses 8 of its 16 pixels
         // across and the lower row 4 of its 16 lines, so the rest must not reach the picture.
         r.tileWidth = 16;
         r.tileLength = 16;
       })},
      {"tiles-deflate16", Tiff(NoisyGrayTiff(20, 18, 16), [](R& r) {
         // A 20 x 18 picture takes 2 x 2 tiles, with 4 columns and 2 rows left for the outer ones.
         r.tileWidth = 16;
         r.tileLength = 16;
         r.compression = 8;
       })},
      {"rgb-gray8", GrayRgbTiff(16, 12, 8)},
      {"rgb-gray16-lzw", Tiff(GrayRgbTiff(12, 12, 16), [](R& r) { r.compression = 5; })},
      {"rgb-colour", Tiff(GrayRgbTiff(16, 12, 8), [](R& r) { r.samples[40] ^= 1; })},
      {"float32", Tiff(NoisyGrayTiff(12, 12, 16), [](R& r) {
         // The noise is made for 16 bits and the depth changed afterwards; format 3 is libtiff's
         // number for floating point.
         r.bitsPerSample = 32;
         r.sampleFormat = 3;
       })},
      {"palette", Tiff(NoisyGrayTiff(12, 12, 8), [](R& r) { r.photometric = 3; })},
      {"bigtiff", Tiff(NoisyGrayTiff(16, 12, 8), [](R& r) { r.bigTiff = true; })},
      {"resolution-cm", Tiff(NoisyGrayTiff(12, 12, 8), [](R& r) {
         r.resolutionUnit = 3;
         // The two resolutions differ by a factor of two, so swapping the axes would show.
         r.xResolution = 118;
         r.yResolution = 59;
       })},
      {"two-pages", Tiff(NoisyGrayTiff(12, 12, 8), [](R& r) { r.laterPages = {NoisyGrayTiff(4, 4, 16)}; })},
      {"gray1-fax4", Tiff(NoisyGrayTiff(40, 16, 1), [](R& r) {
         // Fax compression codes black and white pixels only, hence the 1-bit noise. Compressions
         // 4 and 3, here and in the next seed, are the two fax schemes in libtiff's numbering.
         r.photometric = 0;
         r.compression = 4;
       })},
      {"gray1-fax3", Tiff(NoisyGrayTiff(40, 16, 1), [](R& r) {
         r.photometric = 0;
         r.compression = 3;
       })},
      {"gray1-lzw-one-strip", Tiff(NoisyGrayTiff(40, 16, 1), [](R& r) {
         r.compression = 5;
         // All 16 rows lie in one strip. Each row is 40 bits, or 5 bytes, so the strip unpacks to
         // 80 bytes.
         r.rowsPerStrip = 16;
       })},
      {"gray2", NoisyGrayTiff(13, 12, 2)},
      {"gray4-tiles", Tiff(NoisyGrayTiff(20, 18, 4), [](R& r) { r.tileWidth = r.tileLength = 16; })},
      {"gray12", NoisyGrayTiff(13, 12, 12)},
      {"gray14-lzw", Tiff(NoisyGrayTiff(13, 12, 14), [](R& r) { r.compression = 5; })},
      {"signed8", Tiff(NoisyGrayTiff(12, 12, 8), [](R& r) { r.sampleFormat = 2; })},
      {"signed16-big-endian", Tiff(NoisyGrayTiff(12, 12, 16), [](R& r) {
         // Format 2 is libtiff's number for signed integers; big-endian order puts the byte with
         // the sign first in the file.
         r.sampleFormat = 2;
         r.bigEndian = true;
       })},
      {"gray-alpha", Tiff(NoisyGrayTiff(12, 12, 8), [](R& r) { WithAlpha(r, 255); })},
      {"gray-alpha-translucent", Tiff(NoisyGrayTiff(12, 12, 8), [](R& r) { WithAlpha(r, 200); })},
      {"gray-alpha-planes", Tiff(NoisyGrayTiff(12, 12, 16), [](R& r) {
         // Opaque at 16 bits is 65535; the 255 used for the 8-bit seeds would be nearly
         // transparent here.
         WithAlpha(r, 65535);
         // Configuration 2 keeps each kind of sample in a plane of its own, so a pixel's gray and
         // alpha lie in different strips.
         r.planarConfig = 2;
       })},
      {"rgba", Tiff(GrayRgbTiff(12, 12, 8), [](R& r) { WithAlpha(r, 255); })},
      {"rgb-planes-tiles", Tiff(GrayRgbTiff(20, 18, 8), [](R& r) {
         // Each of the three planes needs 2 x 2 tiles for 20 x 18 pixels, so the file holds 12
         // tiles and a reader must find the right one for both plane and place.
         r.planarConfig = 2;
         r.tileWidth = r.tileLength = 16;
       })},
      {"palette4-compact", Tiff(NoisyGrayTiff(12, 12, 4), [](R& r) {
         r.photometric = 3;
         // Colour map entries have 16 bits. 4369 is 1111 in hexadecimal, so entry 5 is 5555 and
         // entry 15 is FFFF, which spreads 16 grays evenly over the full range.
         for (std::uint16_t i = 0; i < 16; ++i) r.colorMap.push_back({std::uint16_t(i * 4369), std::uint16_t(i * 4369), std::uint16_t(i * 4369)});
       })},
      {"palette-colour-used", Tiff(NoisyGrayTiff(12, 12, 8), [](R& r) {
         r.photometric = 3;
         // Gives the map one entry for each 8-bit index before the next line looks one up by a
         // sample's value.
         r.colorMap.resize(256, {0, 0, 0});
         // Going through a sample makes sure that the one coloured entry is used by the picture.
         r.colorMap[r.samples[3]] = {0, 0, 65535};
       })},
      {"orientation-3", Tiff(NoisyGrayTiff(14, 12, 8), [](R& r) { r.orientation = 3; })},
      {"orientation-6", Tiff(NoisyGrayTiff(14, 12, 8), [](R& r) { r.orientation = 6; })},
      {"orientation-7-tiles16", Tiff(NoisyGrayTiff(20, 18, 16), [](R& r) {
         // Orientations 5 to 8 swap rows and columns, so the 20 x 18 pixels stored here show as 18
         // x 20, and a displayed row draws on more than one tile.
         r.orientation = 7;
         r.tileWidth = r.tileLength = 16;
       })},
  };
}



bool WriteTiffSeeds(const fs::path& folder) {
  bool ok = true;
  for (const auto& [name, recipe] : TiffSeeds()) {
    const Bytes file = mottlex::EncodeTiff(recipe);
    const fs::path base = folder / "tiff" / name;
    // An empty file turns ok false, and the cut of 6 bytes further down is then skipped. The cut
    // made in between runs regardless, which is harmless for an empty file, as a third of 0 is 0.
    ok = ok && !file.empty() && mottlex::WriteBytes(base.string() + ".tif", file);
    // Cut in the image data (which libtiff writes first) and in the directory.
    const Bytes cutInData(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 3));
    ok = ok && mottlex::WriteBytes(base.string() + "-cut-data.tif", cutInData);
    ok = ok && mottlex::WriteBytes(base.string() + "-cut-end.tif", Bytes(file.begin(), file.end() - 6));
  }
  // Tile offsets of the wrong count under a larger declared size (libtiff
  // ignores them), and a compression libtiff cannot decode (JPEG 2000).
  mottlex::TTiffRecipe tiles = mottlex::NoisyGrayTiff(32, 16, 8);
  tiles.tileWidth = tiles.tileLength = 16;
  // Tags 256 and 257 are the width and the length. The file really holds 2 tiles for 32 x 16, but
  // 400 x 300 calls for 25 x 19 = 475 of them.
  const Bytes wrongCount =
      mottlex::WithTiffTag(mottlex::WithTiffTag(mottlex::EncodeTiff(tiles), 256, 400), 257, 300);
  ok = ok && mottlex::WriteBytes((folder / "tiff" / "tile-offsets-wrong-count.tif").string(), wrongCount);
  // Just the compression tag changes; the sample data stays as it was encoded, so this seed
  // reaches the choice of decoder and not a JPEG 2000 stream.
  const Bytes jpeg2000 = mottlex::WithTiffTag(mottlex::EncodeTiff(mottlex::NoisyGrayTiff(12, 12, 8)), 259, 34712);
  ok = ok && mottlex::WriteBytes((folder / "tiff" / "jpeg2000.tif").string(), jpeg2000);
  return ok;
}

// A literal passed here ends at its first zero byte, so the texts below contain none. Data with
// zeros needs a string built with its length.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Unlike the other seeds' names, this one includes the extension, since it depends on the form.
// That is why the cut files get a prefix and not a suffix.
struct TPnmSeed {
  std::string name;
  Bytes file;
};

mottlex::TPnmRecipe WithCrLf(mottlex::TPnmRecipe recipe) {
  recipe.lineEnd = "\r\n";
  return recipe;
}

std::vector<TPnmSeed> PnmSeeds() {
  using mottlex::EncodePnm;
  using mottlex::NoisyPnm;
  // The first image is a raw one, so its end is known just from its size and depth; the second
  // image's header follows directly after the last sample.
  Bytes concatenated = EncodePnm(NoisyPnm(5, 6, 5, 255, 3));
  const Bytes second = EncodePnm(NoisyPnm(2, 4, 4, 15, 4));
  concatenated.insert(concatenated.end(), second.begin(), second.end());
  // The hand-written texts cover what the encoder calls above do not: digits without spaces,
  // comments in odd places, a sample of 101 over a maximum of 100. The huge one declares 65535 x
  // 32767 = 2147385345 pixels, just under 2^31 - 1, and supplies 4 bytes, so a reader must not
  // trust the size before it reads.
  return {
      {"p5-255-17x13.pgm", EncodePnm(NoisyPnm(5, 17, 13, 255))},
      {"p5-1023-11x12.pgm", EncodePnm(NoisyPnm(5, 11, 12, 1023))},
      {"p5-65535-12x11.pgm", EncodePnm(NoisyPnm(5, 12, 11, 65535))},
      {"p5-1-13x3.pgm", EncodePnm(NoisyPnm(5, 13, 3, 1))},
      {"p2-255-12x11.pgm", EncodePnm(NoisyPnm(2, 12, 11, 255))},
      {"p2-65535-5x4-crlf.pgm", EncodePnm(WithCrLf(NoisyPnm(2, 5, 4, 65535)))},
      {"p6-255-11x11.ppm", EncodePnm(NoisyPnm(6, 11, 11, 255))},
      {"p6-4095-6x5.ppm", EncodePnm(NoisyPnm(6, 6, 5, 4095))},
      {"p3-255-6x5.ppm", EncodePnm(NoisyPnm(3, 6, 5, 255))},
      {"p4-13x12.pbm", EncodePnm(NoisyPnm(4, 13, 12, 1))},
      {"p1-13x4.pbm", EncodePnm(NoisyPnm(1, 13, 4, 1))},
      {"p1-packed.pbm", Text("P1\n5 2\n10110\n01001\n")},
      {"comments.pgm", Text("P2#c\n3#w\n2 # h\n#x\n255#m\n1 2#s\n3\n# 8\n4 5 6#end")},
      {"comment-before-data.pgm", Text("P5 3 1 65535#note\n\x01\x02\x03\x04\x05\x06")},
      {"colour.ppm", Text("P3 2 2 255\n1 1 1 2 2 2\n3 3 3 4 5 4\n")},
      {"above-maxval.pgm", Text("P2 3 2 100\n0 50 100\n100 101 0\n")},
      {"concatenated.pgm", concatenated},
      {"huge-size.pgm", Text("P5 65535 32767 65535\n\x01\x02\x03\x04")},
      {"width-0.pgm", Text("P5 0 3 255\n")},
  };
}

bool WritePnmSeeds(const fs::path& folder) {
  bool ok = true;
  for (const TPnmSeed& seed : PnmSeeds()) {
    ok = ok && mottlex::WriteBytes((folder / "pnm" / seed.name).string(), seed.file);
    // Cut in the header and in the samples.
    const std::size_t headerCut = std::min<std::size_t>(seed.file.size(), 7);
    ok = ok && mottlex::WriteBytes((folder / "pnm" / ("cut-header-" + seed.name)).string(),
                                   Bytes(seed.file.begin(), seed.file.begin() + static_cast<std::ptrdiff_t>(headerCut)));
    // Leaves out files too short to have samples to lose: the width-0 file has 11 bytes, all of
    // them header.
    if (seed.file.size() > 12) {
      ok = ok && mottlex::WriteBytes((folder / "pnm" / ("cut-samples-" + seed.name)).string(),
                                     Bytes(seed.file.begin(), seed.file.end() - 3));
    }
  }
  return ok;
}

// Scans of one 16 x 12 picture (a pattern plus noise of their own), and the
// ways a set of them can go wrong: another size, another depth, a scan cut
// short, the other row order.
bool WriteRepeatSeeds(const fs::path& folder) {
  auto picture = [](std::uint32_t seed) {
    // The seed is captured by value because the returned lambda outlives the call it was a
    // parameter of.
    return [seed](std::int32_t r, std::int32_t c) {
      const auto row = static_cast<std::uint32_t>(r), column = static_cast<std::uint32_t>(c);
      // The same for each seed, so this is the part the scans share.
      const std::uint32_t pattern = (row * 40503u ^ column * 9973u) % 97;
      // The noise is 0..8 and the pattern 0..96, so values run from 60 to at most 164 and nothing
      // wraps in 8 bits. The seed enters the noise alone, which makes two scans alike but not
      // equal.
      return static_cast<std::uint8_t>(60 + pattern + ((row * 16 + column) * 2654435761u ^ seed) % 9);
    };
  };
  const Bytes a = mottlex::EncodeBitmap(mottlex::GrayBitmap(16, 12, picture(1)));
  const Bytes b = mottlex::EncodeBitmap(mottlex::GrayBitmap(16, 12, picture(2)));
  const Bytes c = mottlex::EncodeBitmap(mottlex::GrayBitmap(16, 12, picture(3)));
  mottlex::TBitmapRecipe streamed = mottlex::GrayBitmap(16, 12, picture(4));
  // At 24 bits the loader hands out a row reader instead of filling the pixel store, so a set with
  // this scan mixes both ways of reading.
  streamed.bitsPerPixel = 24;
  streamed.paletteEntries = 0;
  // Row r asks the formula for row 11 - r, the rows being 0..11. PNG stores the top line first and
  // a bitmap normally the bottom line, so the set mixes the two orders.
  const Bytes png = mottlex::EncodePng(mottlex::GrayPng(
      16, 12, mottlex::TPngColour::Gray, 8,
      [&](std::int32_t r, std::int32_t column) { return std::uint16_t{picture(5)(11 - r, column)}; }));
  // These two are separate noise without the common pattern; what they share is the size and the
  // 16-bit depth.
  const Bytes pgm16 = mottlex::EncodePnm(mottlex::NoisyPnm(5, 16, 12, 65535, 6));
  const Bytes pgm16b = mottlex::EncodePnm(mottlex::NoisyPnm(5, 16, 12, 65535, 7));
  // One column wider than the others, the smallest difference in size a set can have.
  const Bytes other = mottlex::EncodeBitmap(mottlex::GrayBitmap(17, 12, picture(8)));
  // Each entry is one set, in the order its scans are joined. The cut one loses 20 bytes, a full
  // 16-pixel row and 4 pixels of the row before, while its header still promises all 12 rows.
  const std::pair<const char*, std::vector<Bytes>> seeds[] = {
      {"pair", {a, b}},
      {"three", {a, b, c}},
      {"same-twice", {a, a}},
      {"bitmap-png", {a, png}},
      {"png-bitmap-streamed", {png, mottlex::EncodeBitmap(streamed)}},
      {"sixteen-bit", {pgm16, pgm16b}},
      {"other-size", {a, other}},
      {"other-depth", {a, pgm16}},
      {"cut-short", {a, Bytes(b.begin(), b.end() - 20)}},
  };
  bool ok = true;
  for (const auto& [name, scans] : seeds) {
    ok = ok && mottlex::WriteBytes((folder / "repeat" / (std::string(name) + ".bin")).string(),
                                   mottlex::fuzz::JoinRepeatInput(scans));
  }
  return ok;
}

// Arrays in memory of every layout and sample form, a sample above the bits,
// sizes past every limit (steady arrays), a sample size no array has.
bool WriteArraySeeds(const fs::path& folder) {
  using mottlex::fuzz::TArrayHeader;
  using mottlex::fuzz::TArrayLayout;
  // Takes the highest sample allowed and not a depth, so that the remainder by top + 1 includes
  // top itself; a top of 65535 gives 65536 values, which 32 bits hold.
  auto noise = [](int rows, int columns, std::uint32_t top, std::uint32_t seed) {
    std::vector<std::uint16_t> samples;
    for (int i = 0; i < rows * columns; ++i) {
      samples.push_back(static_cast<std::uint16_t>((static_cast<std::uint32_t>(i) * 2654435761u ^ seed) % (top + 1)));
    }
    return samples;
  };
  // The fields stand in TArrayHeader's order. In the padded seed 0x80 shifts the start by one
  // byte, and 7 gives 7 columns of padding with the picture 3 columns in. The steady sides are
  // multiplied by 300 when decoded, so 220 becomes 66000, past 65535. A sample size byte of 255
  // selects the 3-byte form.
  const std::pair<const char*, TArrayHeader> headers[] = {
      {"rows-first-8", {13, 16, TArrayLayout::RowsFirst, 0, 1, 8}},
      {"columns-first-16", {12, 11, TArrayLayout::ColumnsFirst, 0, 2, 16}},
      {"flipped-12", {14, 12, TArrayLayout::Flipped, 0, 2, 12}},
      {"padded-unaligned", {11, 15, TArrayLayout::PaddedSlice, 0x80 | 7, 2, 10}},
      {"spaced-4", {12, 12, TArrayLayout::SpacedColumns, 3, 1, 4}},
      {"small", {5, 5, TArrayLayout::RowsFirst, 0, 1, 8}},
      {"steady-wide", {1, 220, TArrayLayout::Steady, 0, 1, 8}},
      {"steady-many", {220, 220, TArrayLayout::Steady, 0, 2, 16}},
      {"three-bytes", {12, 12, TArrayLayout::RowsFirst, 0, 255, 8}},
  };
  bool ok = true;
  for (const auto& [name, header] : headers) {
    // The highest sample that fits both the stated bits and the storage: 4 bits in one byte give
    // 15, 12 bits in two bytes give 4095. The inner minimum treats the size byte of 255 as two
    // bytes, the widest sample this list can hold.
    const std::uint32_t top = (1u << std::min<int>(header.bits, 8 * std::min<int>(header.sampleBytes, 2))) - 1;
    const std::vector<std::uint16_t> samples = noise(header.rows, header.columns, top, header.rows);
    ok = ok && mottlex::WriteBytes((folder / "array" / (std::string(name) + ".bin")).string(),
                                   mottlex::fuzz::EncodeArrayInput(header, samples));
  }
  // A 12-bit array with one sample of 4096.
  std::vector<std::uint16_t> above = noise(12, 12, 4095, 5);
  // 4096 is one more than 12 bits can hold. Index 77 is row 6, column 5, well inside the picture,
  // so a check of the first sample or row alone would miss it.
  above[77] = 4096;
  return ok && mottlex::WriteBytes((folder / "array" / "above-bits.bin").string(),
                                   mottlex::fuzz::EncodeArrayInput({12, 12, TArrayLayout::RowsFirst, 0, 2, 12}, above));
}

}  // namespace

// Creates the folders before any write and then runs each group of seeds in turn. Returns 2 for a
// wrong call, 1 when something could not be written and 0 when all seeds were.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-fuzz-seeds FOLDER\n";
    return 2;
  }
  const fs::path folder = argv[1];
  // A folder that already exists is accepted, so the tool can be run again over the same tree.
  fs::create_directories(folder / "run");
  fs::create_directories(folder / "header");
  fs::create_directories(folder / "png");
  fs::create_directories(folder / "pnm");
  fs::create_directories(folder / "tiff");
  fs::create_directories(folder / "repeat");
  fs::create_directories(folder / "array");
  // Once false it stays false: each later write stands behind && and is skipped, so one message at
  // the end is enough.
  bool ok = true;
  for (const TSeed& seed : Seeds()) {
    const Bytes file = mottlex::EncodeBitmap(seed.recipe);
    // The header cut after this keeps 40 bytes. That is inside the 54 bytes of file header and
    // 40-byte info header; with a 12-byte header, which ends at 26, it falls in the data that
    // follows.
    ok = ok && WriteSeed(folder, seed.name, file);
    // The same file cut in its headers and in its pixel rows.
    ok = ok && WriteSeed(folder, seed.name + "-cut-header",
                         Bytes(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 40)));
    // Even a picture without pixels has its file header of 14 bytes, so there are always 5 bytes
    // to take off.
    ok = ok && WriteSeed(folder, seed.name + "-cut-pixels", Bytes(file.begin(), file.end() - 5));
  }
  // A large image exercises the full store; its header seed claims the size.
  ok = ok && WriteSeed(folder, "noisy-2000x3", mottlex::EncodeBitmap(Noisy(2000, 3)));
  ok = ok && WritePngSeeds(folder);
  ok = ok && WritePnmSeeds(folder);
  ok = ok && WriteTiffSeeds(folder);
  // Files of no format we read (the run target also gives them another name).
  for (const auto& [name, text] : {std::pair<const char*, std::string>{"unknown-empty", ""},
                                   {"unknown-text", "width,height\r\n640,480\r\n"},
                                   {"unknown-gif", std::string("GIF89a\x10\0\x10\0\x80\0\0", 13)}}) {
    // The GIF text was built with its length of 13 because it contains zero bytes; copying from
    // begin to end keeps them.
    ok = ok && mottlex::WriteBytes((folder / "run" / (std::string(name) + ".bin")).string(), Bytes(text.begin(), text.end()));
  }
  ok = ok && WriteRepeatSeeds(folder);
  ok = ok && WriteArraySeeds(folder);
  // Reached after all groups have had their turn, so this covers a failure in any of them.
  if (!ok) {
    std::cerr << "make-fuzz-seeds: cannot write to " << folder << '\n';
    return 1;
  }
  return 0;
}
