// Writes the fuzzers' seed corpus: well-formed bitmaps of every header form
// and size class, and their near misses; PNG files of every form the PNG
// reader meets; PGM, PPM and PBM files of every form; Tiff files of every
// stored form; a few files of no format at all. Usage: make-fuzz-seeds
// FOLDER (bitmaps and files of no format go to FOLDER/run, header-target
// inputs to FOLDER/header, PNG files to FOLDER/png, PNM files to FOLDER/pnm,
// Tiff files to FOLDER/tiff).
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>

#include "BitmapWriter.h"
#include "PngWriter.h"
#include "PnmWriter.h"
#include "TiffWriter.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct TSeed {
  std::string name;
  mottlex::TBitmapRecipe recipe;
};

mottlex::TBitmapRecipe Noisy(std::int32_t width, std::int32_t height,
                             void (*change)(mottlex::TBitmapRecipe&) = nullptr) {
  mottlex::TBitmapRecipe recipe = mottlex::NoisyBitmap(width, height, static_cast<std::uint32_t>(width * 31 + height));
  if (change != nullptr) change(recipe);
  return recipe;
}

// Flat stretches among the noise, so that RLE8 has runs of both kinds.
mottlex::TBitmapRecipe Blotchy(std::int32_t width, std::int32_t height, void (*change)(mottlex::TBitmapRecipe&)) {
  mottlex::TBitmapRecipe recipe = Noisy(width, height);
  for (std::size_t i = 0; i < recipe.pixels.size(); ++i) {
    if (i / 7 % 3 == 0) recipe.pixels[i] = 90;
  }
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
  recipe.rleData = Bytes{3, 1, 0, 2, 5, 0, 0, 0,         // row 0: run, delta to the row's end
                         0, 5, 1, 2, 3, 4, 5, 0, 3, 6,  // row 1: odd absolute run, run to the end
                         0, 2, 0, 2,                    // delta onto the last row
                         0, 8, 1, 2, 3, 4, 5, 6, 7, 8};  // last row full, no end of bitmap
  return recipe;
}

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
                           s.bitsPerPixel = 24;
                           s.paletteEntries = 0;
                         })},
      {"depth-24-core", Noisy(13, 11,
                              [](mottlex::TBitmapRecipe& s) {
                                s.bitsPerPixel = 24;
                                s.infoHeaderSize = 12;
                                s.paletteEntries = 0;
                              })},
      {"depth-24-colour", Noisy(12, 12,
                                [](mottlex::TBitmapRecipe& s) {
                                  s.bitsPerPixel = 24;
                                  s.paletteEntries = 0;
                                  s.colourPixels = {100};
                                })},
      {"depth-32", Noisy(11, 13,
                         [](mottlex::TBitmapRecipe& s) {
                           s.bitsPerPixel = 32;
                           s.paletteEntries = 0;
                         })},
      {"bitfields-32", Noisy(12, 12,
                             [](mottlex::TBitmapRecipe& s) {
                               s.bitsPerPixel = 32;
                               s.compression = 3;
                               s.paletteEntries = 0;
                               s.redMask = 0xFF000000u;
                               s.greenMask = 0x00FF0000u;
                               s.blueMask = 0x0000FF00u;
                             })},
      {"bitfields-32-v5-top-down", Noisy(12, 12,
                                         [](mottlex::TBitmapRecipe& s) {
                                           s.bitsPerPixel = 32;
                                           s.compression = 3;
                                           s.infoHeaderSize = 124;
                                           s.topDown = true;
                                           s.paletteEntries = 0;
                                         })},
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
                          s.bitsPerPixel = 4;
                          s.paletteEntries = 16;
                        })},
      {"depth-1", Noisy(12, 12,
                        [](mottlex::TBitmapRecipe& s) {
                          s.bitsPerPixel = 1;
                          s.paletteEntries = 2;
                        })},
      {"rle8", Noisy(12, 12, [](mottlex::TBitmapRecipe& s) { s.compression = 1; })},
  };
}

// Header-target input: 4 bytes of length beyond the bytes given, then the
// start of the file.
Bytes HeaderInput(const Bytes& file) {
  const std::size_t kept = std::min<std::size_t>(file.size(), 128);
  const auto extra = static_cast<std::uint32_t>(file.size() - kept);
  Bytes input{static_cast<std::uint8_t>(extra), static_cast<std::uint8_t>(extra >> 8),
              static_cast<std::uint8_t>(extra >> 16), static_cast<std::uint8_t>(extra >> 24)};
  input.insert(input.end(), file.begin(), file.begin() + static_cast<std::ptrdiff_t>(kept));
  return input;
}

bool WriteSeed(const fs::path& folder, const std::string& name, const Bytes& file) {
  return mottlex::WriteBytes((folder / "run" / (name + ".bmp")).string(), file) &&
         mottlex::WriteBytes((folder / "header" / (name + ".bin")).string(), HeaderInput(file));
}

struct TPngSeed {
  std::string name;
  mottlex::TPngRecipe recipe;
};

mottlex::TPngRecipe NoisyPng(mottlex::TPngColour colour, int bitDepth, std::int32_t width = 13,
                             std::int32_t height = 9, bool interlaced = false) {
  const std::uint32_t levels = 1u << bitDepth;  // palette images: every index
  mottlex::TPngRecipe recipe =
      mottlex::GrayPng(width, height, colour, bitDepth, [levels](std::int32_t r, std::int32_t c) {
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
  auto gray8 = NoisyPng(TPngColour::Gray, 8);
  gray8.transparentColour = {{7, 0, 0}};
  gray8.pixelsPerUnit = {{3780, 3780}};
  seeds.push_back({"gray-8-trns-phys", gray8});
  auto rgb = NoisyPng(TPngColour::Rgb, 8);
  rgb.transparentColour = {{9, 9, 9}};
  rgb.samples[5] ^= 1;  // a colour pixel
  seeds.push_back({"rgb-8-trns-colour", rgb});
  auto palette = NoisyPng(TPngColour::Palette, 4);
  palette.paletteAlpha = {255, 255, 0, 128};
  palette.palette[3] = {10, 20, 30};
  seeds.push_back({"palette-4-trns-colour", palette});
  return seeds;
}

bool WritePngSeeds(const fs::path& folder) {
  bool ok = true;
  for (const TPngSeed& seed : PngSeeds()) {
    const Bytes file = mottlex::EncodePng(seed.recipe);
    const fs::path path = folder / "png" / seed.name;
    ok = ok && !file.empty() && mottlex::WriteBytes(path.string() + ".png", file);
    // Cut in the header, in the image data and before the end chunk.
    ok = ok && mottlex::WriteBytes(path.string() + "-cut-header.png", Bytes(file.begin(), file.begin() + 30));
    ok = ok && mottlex::WriteBytes(path.string() + "-cut-data.png", Bytes(file.begin(), file.end() - 20));
    ok = ok && mottlex::WriteBytes(path.string() + "-cut-end.png", Bytes(file.begin(), file.end() - 12));
  }
  return ok;
}

// Tiff forms, small enough for the fuzzer's input size. Numbers are
// libtiff's: compression 5 LZW, 8 Deflate, 32773 PackBits; photometric 0
// min-is-white, 2 RGB, 3 palette.
mottlex::TTiffRecipe Tiff(mottlex::TTiffRecipe recipe, void (*change)(mottlex::TTiffRecipe&) = nullptr) {
  if (change != nullptr) change(recipe);
  return recipe;
}

std::vector<std::pair<std::string, mottlex::TTiffRecipe>> TiffSeeds() {
  using mottlex::GrayRgbTiff;
  using mottlex::NoisyGrayTiff;
  using R = mottlex::TTiffRecipe;
  return {
      {"gray8", NoisyGrayTiff(24, 20, 8)},
      {"gray16-big-endian", Tiff(NoisyGrayTiff(24, 20, 16), [](R& r) { r.bigEndian = true; })},
      {"min-is-white", Tiff(NoisyGrayTiff(24, 20, 8), [](R& r) { r.photometric = 0; })},
      {"lzw-predictor16", Tiff(NoisyGrayTiff(24, 20, 16), [](R& r) {
         r.compression = 5;
         r.predictor = 2;
       })},
      {"deflate8-strips", Tiff(NoisyGrayTiff(24, 20, 8), [](R& r) {
         r.compression = 8;
         r.rowsPerStrip = 6;
       })},
      {"packbits8", Tiff(NoisyGrayTiff(24, 20, 8), [](R& r) { r.compression = 32773; })},
      {"tiles-edges", Tiff(NoisyGrayTiff(40, 20, 8), [](R& r) {
         r.tileWidth = 16;
         r.tileLength = 16;
       })},
      {"tiles-deflate16", Tiff(NoisyGrayTiff(20, 18, 16), [](R& r) {
         r.tileWidth = 16;
         r.tileLength = 16;
         r.compression = 8;
       })},
      {"rgb-gray8", GrayRgbTiff(16, 12, 8)},
      {"rgb-gray16-lzw", Tiff(GrayRgbTiff(12, 12, 16), [](R& r) { r.compression = 5; })},
      {"rgb-colour", Tiff(GrayRgbTiff(16, 12, 8), [](R& r) { r.samples[40] ^= 1; })},
      {"float32", Tiff(NoisyGrayTiff(12, 12, 16), [](R& r) {
         r.bitsPerSample = 32;
         r.sampleFormat = 3;
       })},
      {"palette", Tiff(NoisyGrayTiff(12, 12, 8), [](R& r) { r.photometric = 3; })},
      {"bigtiff", Tiff(NoisyGrayTiff(16, 12, 8), [](R& r) { r.bigTiff = true; })},
      {"resolution-cm", Tiff(NoisyGrayTiff(12, 12, 8), [](R& r) {
         r.resolutionUnit = 3;
         r.xResolution = 118;
         r.yResolution = 59;
       })},
      {"two-pages", Tiff(NoisyGrayTiff(12, 12, 8), [](R& r) { r.laterPages = {NoisyGrayTiff(4, 4, 16)}; })},
  };
}

bool WriteTiffSeeds(const fs::path& folder) {
  bool ok = true;
  for (const auto& [name, recipe] : TiffSeeds()) {
    const Bytes file = mottlex::EncodeTiff(recipe);
    const fs::path base = folder / "tiff" / name;
    ok = ok && !file.empty() && mottlex::WriteBytes(base.string() + ".tif", file);
    // Cut in the image data (which libtiff writes first) and in the directory.
    const Bytes cutInData(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 3));
    ok = ok && mottlex::WriteBytes(base.string() + "-cut-data.tif", cutInData);
    ok = ok && mottlex::WriteBytes(base.string() + "-cut-end.tif", Bytes(file.begin(), file.end() - 6));
  }
  return ok;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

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
  Bytes concatenated = EncodePnm(NoisyPnm(5, 6, 5, 255, 3));
  const Bytes second = EncodePnm(NoisyPnm(2, 4, 4, 15, 4));
  concatenated.insert(concatenated.end(), second.begin(), second.end());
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
    if (seed.file.size() > 12) {
      ok = ok && mottlex::WriteBytes((folder / "pnm" / ("cut-samples-" + seed.name)).string(),
                                     Bytes(seed.file.begin(), seed.file.end() - 3));
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-fuzz-seeds FOLDER\n";
    return 2;
  }
  const fs::path folder = argv[1];
  fs::create_directories(folder / "run");
  fs::create_directories(folder / "header");
  fs::create_directories(folder / "png");
  fs::create_directories(folder / "pnm");
  fs::create_directories(folder / "tiff");
  bool ok = true;
  for (const TSeed& seed : Seeds()) {
    const Bytes file = mottlex::EncodeBitmap(seed.recipe);
    ok = ok && WriteSeed(folder, seed.name, file);
    // The same file cut in its headers and in its pixel rows.
    ok = ok && WriteSeed(folder, seed.name + "-cut-header",
                         Bytes(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 40)));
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
    ok = ok && mottlex::WriteBytes((folder / "run" / (std::string(name) + ".bin")).string(), Bytes(text.begin(), text.end()));
  }
  if (!ok) {
    std::cerr << "make-fuzz-seeds: cannot write to " << folder << '\n';
    return 1;
  }
  return 0;
}
