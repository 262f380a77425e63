// Tiff files written by libtiff, read back through the loader: every stored
// form gives exactly its samples, every other form its own refusal.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "decode/ImageDecoder.h"
#include "TestFiles.h"
#include "TiffWriter.h"

namespace mottlex {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::TScratchDirectory;

// What reading a file to its end gave: the open result, the samples of the
// rows read, and how the last row ended.
struct TReading {
  TLoadOutcome opened = TLoadOutcome::InputNotOpened;
  bool sizeRead = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  TImageInfo info;
  std::vector<std::uint16_t> samples;
  std::int32_t rowsRead = 0;
  TLoadOutcome ended = TLoadOutcome::Loaded;
};

// The gray value of every pixel of a recipe: its one sample, or its red one.
std::vector<std::uint16_t> GrayOf(const TTiffRecipe& recipe) {
  std::vector<std::uint16_t> gray;
  for (std::size_t i = 0; i < recipe.samples.size(); i += recipe.samplesPerPixel) {
    gray.push_back(static_cast<std::uint16_t>(recipe.samples[i]));
  }
  return gray;
}

TTiffRecipe With(TTiffRecipe recipe, const std::function<void(TTiffRecipe&)>& change) {
  change(recipe);
  return recipe;
}

Bytes CutTo(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

class TiffRowsTest : public ::testing::Test {
 protected:
  TReading Read(const Bytes& bytes) {
    EXPECT_FALSE(bytes.empty()) << "the writer refused the recipe";
    TReading reading;
    TLoadResult result = LoadGrayImage(folder.WriteFile("image.tif", bytes), *image);
    reading.opened = result.outcome;
    reading.sizeRead = result.sizeRead;
    reading.width = result.width;
    reading.height = result.height;
    if (result.outcome != TLoadOutcome::Loaded) return reading;
    reading.info = result.rows->Info();
    std::vector<std::uint16_t> row(static_cast<std::size_t>(reading.info.width));
    for (; reading.rowsRead < reading.info.height; ++reading.rowsRead) {
      reading.ended = result.rows->ReadRow(row.data()).value_or(TLoadOutcome::Loaded);
      if (reading.ended != TLoadOutcome::Loaded) break;
      reading.samples.insert(reading.samples.end(), row.begin(), row.end());
    }
    return reading;
  }

  TReading Read(const TTiffRecipe& recipe) { return Read(EncodeTiff(recipe)); }

  TScratchDirectory folder;
  std::unique_ptr<TGrayImage> image = std::make_unique<TGrayImage>();
};

TEST_F(TiffRowsTest, EveryStoredFormGivesExactlyItsSamples) {
  const TTiffRecipe gray8 = NoisyGrayTiff(37, 23, 8, 5);
  const TTiffRecipe gray16 = NoisyGrayTiff(37, 23, 16, 6);
  const struct {
    const char* name;
    TTiffRecipe recipe;
  } forms[] = {
      {"8-bit", gray8},
      {"16-bit", gray16},
      {"16-bit big-endian", With(gray16, [](TTiffRecipe& r) { r.bigEndian = true; })},
      {"8-bit min-is-white, stored values",
       With(gray8, [](TTiffRecipe& r) { r.photometric = PHOTOMETRIC_MINISWHITE; })},
      {"16-bit min-is-white big-endian", With(gray16,
                                              [](TTiffRecipe& r) {
                                                r.photometric = PHOTOMETRIC_MINISWHITE;
                                                r.bigEndian = true;
                                              })},
      {"8-bit LZW", With(gray8, [](TTiffRecipe& r) { r.compression = COMPRESSION_LZW; })},
      {"16-bit LZW big-endian with predictor", With(gray16,
                                                    [](TTiffRecipe& r) {
                                                      r.compression = COMPRESSION_LZW;
                                                      r.predictor = PREDICTOR_HORIZONTAL;
                                                      r.bigEndian = true;
                                                    })},
      {"8-bit Deflate", With(gray8, [](TTiffRecipe& r) { r.compression = COMPRESSION_ADOBE_DEFLATE; })},
      {"16-bit Deflate big-endian", With(gray16,
                                         [](TTiffRecipe& r) {
                                           r.compression = COMPRESSION_ADOBE_DEFLATE;
                                           r.bigEndian = true;
                                         })},
      {"8-bit PackBits", With(gray8, [](TTiffRecipe& r) { r.compression = COMPRESSION_PACKBITS; })},
      {"16-bit PackBits big-endian", With(gray16,
                                          [](TTiffRecipe& r) {
                                            r.compression = COMPRESSION_PACKBITS;
                                            r.bigEndian = true;
                                          })},
      {"strips of 1 row", With(gray8, [](TTiffRecipe& r) { r.rowsPerStrip = 1; })},
      {"strips of 7 rows, last one short", With(gray16, [](TTiffRecipe& r) { r.rowsPerStrip = 7; })},
      {"one LZW strip", With(gray16,
                             [](TTiffRecipe& r) {
                               r.rowsPerStrip = 23;
                               r.compression = COMPRESSION_LZW;
                             })},
      {"one large uncompressed strip (libtiff chops it)",
       With(NoisyGrayTiff(301, 211, 8, 9), [](TTiffRecipe& r) { r.rowsPerStrip = 211; })},
      {"16x16 tiles with edge tiles", With(gray8,
                                           [](TTiffRecipe& r) {
                                             r.tileWidth = 16;
                                             r.tileLength = 16;
                                           })},
      {"16-bit Deflate tiles big-endian", With(gray16,
                                               [](TTiffRecipe& r) {
                                                 r.tileWidth = 32;
                                                 r.tileLength = 16;
                                                 r.compression = COMPRESSION_ADOBE_DEFLATE;
                                                 r.bigEndian = true;
                                               })},
      {"one tile larger than the image", With(gray16,
                                              [](TTiffRecipe& r) {
                                                r.tileWidth = 64;
                                                r.tileLength = 48;
                                              })},
      {"RGB gray 8-bit", GrayRgbTiff(37, 23, 8, 7)},
      {"RGB gray 16-bit LZW big-endian", With(GrayRgbTiff(37, 23, 16, 8),
                                              [](TTiffRecipe& r) {
                                                r.compression = COMPRESSION_LZW;
                                                r.bigEndian = true;
                                              })},
      {"RGB gray 16-bit tiles", With(GrayRgbTiff(37, 23, 16, 8),
                                     [](TTiffRecipe& r) {
                                       r.tileWidth = 16;
                                       r.tileLength = 16;
                                     })},
      {"BigTIFF 16-bit", With(gray16, [](TTiffRecipe& r) { r.bigTiff = true; })},
      {"one pixel", NoisyGrayTiff(1, 1, 16, 3)},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const TReading reading = Read(form.recipe);
    ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
    EXPECT_TRUE(reading.sizeRead);
    EXPECT_EQ(reading.width, static_cast<std::int32_t>(form.recipe.width));
    EXPECT_EQ(reading.height, static_cast<std::int32_t>(form.recipe.height));
    EXPECT_EQ(reading.info.width, reading.width);
    EXPECT_EQ(reading.info.height, reading.height);
    EXPECT_EQ(reading.info.bitsPerSample, form.recipe.bitsPerSample);
    EXPECT_EQ(reading.info.maxValue, form.recipe.bitsPerSample == 16 ? 65535U : 255U);
    EXPECT_FALSE(reading.info.bottomUp);
    EXPECT_EQ(reading.info.pageCount, 1);
    EXPECT_EQ(reading.ended, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.samples, GrayOf(form.recipe));
  }
}

TEST_F(TiffRowsTest, EveryBitDepthFromOneToSixteenGivesItsSamples) {
  const struct {
    const char* name;
    std::function<void(TTiffRecipe&)> change;
  } layouts[] = {
      {"strips of 1 row", [](TTiffRecipe& r) { r.rowsPerStrip = 1; }},
      {"LZW strips of 7 rows, big-endian",
       [](TTiffRecipe& r) {
         r.rowsPerStrip = 7;
         r.compression = COMPRESSION_LZW;
         r.bigEndian = true;
       }},
      {"Deflate tiles of 16 x 16",
       [](TTiffRecipe& r) {
         r.tileWidth = 16;
         r.tileLength = 16;
         r.compression = COMPRESSION_ADOBE_DEFLATE;
       }},
  };
  for (std::uint16_t bits = 1; bits <= 16; ++bits) {
    for (const auto& layout : layouts) {
      SCOPED_TRACE(std::to_string(bits) + " bits, " + layout.name);
      const TTiffRecipe recipe = With(NoisyGrayTiff(37, 23, bits, bits), layout.change);
      const TReading reading = Read(recipe);
      ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
      EXPECT_EQ(reading.info.bitsPerSample, bits);
      EXPECT_EQ(reading.info.maxValue, (1U << bits) - 1);
      EXPECT_FALSE(reading.info.signedSamples);
      EXPECT_EQ(reading.ended, TLoadOutcome::Loaded);
      EXPECT_EQ(reading.samples, GrayOf(recipe));
    }
  }
}

// The samples are stored as two's complement; shifted by 2^(bits - 1), the
// smallest possible value becomes 0, as flipping the sign bit does.
TEST_F(TiffRowsTest, SignedSamplesAreShiftedToStartAtZero) {
  const struct {
    const char* name;
    TTiffRecipe recipe;
  } forms[] = {
      {"8-bit", With(NoisyGrayTiff(37, 23, 8, 2), [](TTiffRecipe& r) { r.sampleFormat = SAMPLEFORMAT_INT; })},
      {"16-bit big-endian",
       With(NoisyGrayTiff(37, 23, 16, 3),
            [](TTiffRecipe& r) {
              r.sampleFormat = SAMPLEFORMAT_INT;
              r.bigEndian = true;
            })},
      {"12-bit tiles",
       With(NoisyGrayTiff(37, 23, 12, 4),
            [](TTiffRecipe& r) {
              r.sampleFormat = SAMPLEFORMAT_INT;
              r.tileWidth = 16;
              r.tileLength = 16;
            })},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const TReading reading = Read(form.recipe);
    ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
    EXPECT_TRUE(reading.info.signedSamples);
    std::vector<std::uint16_t> shifted;
    for (const std::uint32_t raw : form.recipe.samples) {
      const int bits = form.recipe.bitsPerSample;
      const std::int32_t value = raw >= (1U << (bits - 1)) ? static_cast<std::int32_t>(raw) - (1 << bits)
                                                           : static_cast<std::int32_t>(raw);
      shifted.push_back(static_cast<std::uint16_t>(value + (1 << (bits - 1))));
    }
    EXPECT_EQ(reading.samples, shifted);
    EXPECT_EQ(reading.info.maxValue, (1U << form.recipe.bitsPerSample) - 1);
  }
}

// `recipe` with one more sample after each pixel's: an extra sample of
// `kind` holding `value`.
TTiffRecipe WithExtraSample(TTiffRecipe recipe, std::uint16_t kind, std::uint32_t value) {
  std::vector<std::uint32_t> samples;
  for (std::size_t i = 0; i < recipe.samples.size(); i += recipe.samplesPerPixel) {
    samples.insert(samples.end(), recipe.samples.begin() + i, recipe.samples.begin() + i + recipe.samplesPerPixel);
    samples.push_back(value);
  }
  recipe.samples = std::move(samples);
  ++recipe.samplesPerPixel;
  ++recipe.extraSamples;
  recipe.extraSampleKinds.push_back(kind);
  return recipe;
}

TTiffRecipe Separate(TTiffRecipe recipe) {
  recipe.planarConfig = PLANARCONFIG_SEPARATE;
  return recipe;
}

TTiffRecipe Tiled(TTiffRecipe recipe) {
  recipe.tileWidth = 16;
  recipe.tileLength = 16;
  return recipe;
}

TEST_F(TiffRowsTest, OpaqueAlphaAndSeparatePlanesAreMeasured) {
  const TTiffRecipe gray8 = NoisyGrayTiff(37, 23, 8, 5);
  const TTiffRecipe gray16 = NoisyGrayTiff(37, 23, 16, 6);
  const TTiffRecipe rgb16 = GrayRgbTiff(37, 23, 16, 8);
  const struct {
    const char* name;
    TTiffRecipe recipe;
  } forms[] = {
      {"gray + alpha", WithExtraSample(gray8, EXTRASAMPLE_UNASSALPHA, 255)},
      {"gray + associated alpha, 16-bit LZW",
       With(WithExtraSample(gray16, EXTRASAMPLE_ASSOCALPHA, 65535), [](TTiffRecipe& r) { r.compression = COMPRESSION_LZW; })},
      {"4-bit gray + alpha", WithExtraSample(NoisyGrayTiff(37, 23, 4, 7), EXTRASAMPLE_UNASSALPHA, 15)},
      {"gray + alpha in separate planes", Separate(WithExtraSample(gray8, EXTRASAMPLE_UNASSALPHA, 255))},
      {"gray + alpha in separate planes, strips of 5 rows, Deflate",
       With(Separate(WithExtraSample(gray16, EXTRASAMPLE_UNASSALPHA, 65535)),
            [](TTiffRecipe& r) {
              r.rowsPerStrip = 5;
              r.compression = COMPRESSION_ADOBE_DEFLATE;
            })},
      {"gray + alpha in separate tiled planes", Tiled(Separate(WithExtraSample(gray16, EXTRASAMPLE_UNASSALPHA, 65535)))},
      {"gray + an unspecified extra sample", WithExtraSample(gray8, EXTRASAMPLE_UNSPECIFIED, 3)},
      {"RGBA", WithExtraSample(GrayRgbTiff(37, 23, 8, 9), EXTRASAMPLE_ASSOCALPHA, 255)},
      {"RGB in separate planes", Separate(rgb16)},
      {"RGB in separate planes, one LZW strip each",
       With(Separate(rgb16),
            [](TTiffRecipe& r) {
              r.rowsPerStrip = 23;
              r.compression = COMPRESSION_LZW;
            })},
      {"RGB in separate tiled planes", Tiled(Separate(rgb16))},
      {"RGBA in separate planes", Separate(WithExtraSample(rgb16, EXTRASAMPLE_UNASSALPHA, 65535))},
      // Libtiff takes samples past the colour ones that the file does not
      // name as unspecified extra samples.
      {"gray + a sample the file does not name",
       With(WithExtraSample(gray8, EXTRASAMPLE_UNSPECIFIED, 0), [](TTiffRecipe& r) { r.extraSamples = 0; })},
      {"RGB + a sample the file does not name",
       With(WithExtraSample(rgb16, EXTRASAMPLE_UNSPECIFIED, 0), [](TTiffRecipe& r) { r.extraSamples = 0; })},
      {"RGB + unspecified + alpha in separate planes",
       Separate(WithExtraSample(WithExtraSample(rgb16, EXTRASAMPLE_UNSPECIFIED, 7), EXTRASAMPLE_UNASSALPHA, 65535))},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const TReading reading = Read(form.recipe);
    ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.info.bitsPerSample, form.recipe.bitsPerSample);
    EXPECT_EQ(reading.ended, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.samples, GrayOf(form.recipe));
  }
}

TEST_F(TiffRowsTest, TranslucentOrColourPixelEndsTheRunAtItsRow) {
  // Pixel (5, 11) of a 37 x 23 picture; `sample` of it is changed.
  auto changed = [](TTiffRecipe recipe, int sample, std::uint32_t value) {
    recipe.samples[(5 * 37 + 11) * recipe.samplesPerPixel + sample] = value;
    return recipe;
  };
  const TTiffRecipe grayAlpha = WithExtraSample(NoisyGrayTiff(37, 23, 8, 5), EXTRASAMPLE_UNASSALPHA, 255);
  const TTiffRecipe rgba = WithExtraSample(GrayRgbTiff(37, 23, 16, 8), EXTRASAMPLE_ASSOCALPHA, 65535);
  const struct {
    const char* name;
    TTiffRecipe recipe;
    TLoadOutcome outcome;
  } forms[] = {
      {"gray + alpha 254", changed(grayAlpha, 1, 254), TLoadOutcome::Transparent},
      {"gray + alpha 0 in separate planes", Separate(changed(grayAlpha, 1, 0)), TLoadOutcome::Transparent},
      {"signed gray + alpha at the unsigned maximum",
       With(changed(grayAlpha, 1, 255), [](TTiffRecipe& r) {
         r.sampleFormat = SAMPLEFORMAT_INT;
         for (std::size_t i = 1; i < r.samples.size(); i += 2) {
           if (i != (5 * 37 + 11) * 2 + 1) r.samples[i] = 127;  // opaque: the largest signed value
         }
       }),
       TLoadOutcome::Transparent},
      {"RGBA translucent", changed(rgba, 3, 1000), TLoadOutcome::Transparent},
      {"RGBA colour", changed(rgba, 1, 1000), TLoadOutcome::NotGray},
      {"RGBA colour and translucent: colour first", changed(changed(rgba, 3, 0), 2, 7), TLoadOutcome::NotGray},
      {"RGB colour in separate tiled planes", Tiled(Separate(changed(GrayRgbTiff(37, 23, 8, 4), 2, 200))),
       TLoadOutcome::NotGray},
      {"RGBA colour, WebP", With(changed(WithExtraSample(GrayRgbTiff(37, 23, 8, 9), EXTRASAMPLE_UNASSALPHA, 255), 0, 9),
                                  [](TTiffRecipe& r) {
                                    r.compression = COMPRESSION_WEBP;
                                    r.rowsPerStrip = 23;
                                  }),
       TLoadOutcome::NotGray},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const TReading reading = Read(form.recipe);
    ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.ended, form.outcome);
    EXPECT_EQ(reading.rowsRead, 5);
  }
}

// A palette recipe of `bits`-bit indices (pseudo-random) with `map`.
TTiffRecipe PaletteTiff(std::uint16_t bits, std::vector<std::array<std::uint16_t, 3>> map, std::uint32_t seed = 1) {
  TTiffRecipe recipe = NoisyGrayTiff(37, 23, bits, seed);
  recipe.photometric = PHOTOMETRIC_PALETTE;
  recipe.colorMap = std::move(map);
  return recipe;
}

std::vector<std::array<std::uint16_t, 3>> GrayMap(std::size_t entries, const std::function<std::uint16_t(std::size_t)>& level) {
  std::vector<std::array<std::uint16_t, 3>> map;
  for (std::size_t i = 0; i < entries; ++i) map.push_back({level(i), level(i), level(i)});
  return map;
}

TEST_F(TiffRowsTest, PalettesAreMeasuredOnTheirGrayLevels) {
  auto mixed = [] {  // gray levels in the even entries, colours in the odd ones
    auto map = GrayMap(256, [](std::size_t i) { return static_cast<std::uint16_t>(i * 257); });
    for (std::size_t i = 1; i < 256; i += 2) map[i][1] = 0;
    return map;
  };
  const struct {
    const char* name;
    TTiffRecipe recipe;
    int levelBits;
    std::function<std::uint16_t(std::uint32_t)> level;
  } forms[] = {
      {"8-bit indices, gray ramp of 16-bit values", PaletteTiff(8, {}), 8, [](std::uint32_t i) { return i; }},
      {"inverted, 16-bit values",
       PaletteTiff(8, GrayMap(256, [](std::size_t i) { return static_cast<std::uint16_t>((255 - i) * 257); })), 8,
       [](std::uint32_t i) { return 255 - i; }},
      {"inverted, 8-bit values", PaletteTiff(8, GrayMap(256, [](std::size_t i) { return static_cast<std::uint16_t>(255 - i); })),
       8, [](std::uint32_t i) { return 255 - i; }},
      {"16-bit levels", PaletteTiff(8, GrayMap(256, [](std::size_t i) { return static_cast<std::uint16_t>(i * 200 + 7); })),
       16, [](std::uint32_t i) { return i * 200 + 7; }},
      {"4-bit indices, compact levels 0, 17, 34, ...",
       PaletteTiff(4, GrayMap(16, [](std::size_t i) { return static_cast<std::uint16_t>(i * 17 * 257); })), 8,
       [](std::uint32_t i) { return i * 17; }},
      {"1-bit indices, white first", PaletteTiff(1, GrayMap(2, [](std::size_t i) { return static_cast<std::uint16_t>(65535 - i * 65535); })),
       8, [](std::uint32_t i) { return 255 - 255 * i; }},
      {"colour entries the picture does not use",
       With(PaletteTiff(8, mixed()), [](TTiffRecipe& r) { for (auto& index : r.samples) index &= ~1U; }), 8,
       [](std::uint32_t i) { return i; }},
      {"gray + alpha", WithExtraSample(PaletteTiff(8, {}), EXTRASAMPLE_UNASSALPHA, 255), 8,
       [](std::uint32_t i) { return i; }},
      {"tiles", Tiled(PaletteTiff(4, GrayMap(16, [](std::size_t i) { return static_cast<std::uint16_t>(i * 4369); }))), 8,
       [](std::uint32_t i) { return i * 17; }},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const TReading reading = Read(form.recipe);
    ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.info.bitsPerSample, form.levelBits);
    EXPECT_EQ(reading.info.maxValue, (1U << form.levelBits) - 1);
    EXPECT_FALSE(reading.info.paletteIndices);
    std::vector<std::uint16_t> levels;
    for (const std::uint16_t index : GrayOf(form.recipe)) levels.push_back(form.level(index));
    EXPECT_EQ(reading.samples, levels);
  }
}

// A colour entry in use is a colour pixel: the run ends at its row.
TEST_F(TiffRowsTest, ColourPaletteEntryInUseIsNotGrayAtItsRow) {
  auto oneColour = GrayMap(16, [](std::size_t i) { return static_cast<std::uint16_t>(i * 4369); });
  oneColour[9] = {100, 20000, 100};
  for (const std::uint16_t bits : {4, 8}) {
    SCOPED_TRACE(bits);
    TTiffRecipe recipe = PaletteTiff(bits, oneColour, 3);
    for (auto& index : recipe.samples) index = index == 9 ? 8 : index;
    recipe.samples[6 * 37 + 20] = 9;
    const TReading reading = Read(recipe);
    ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.ended, TLoadOutcome::NotGray);
    EXPECT_EQ(reading.rowsRead, 6);
    EXPECT_FALSE(reading.info.paletteIndices);
  }
}

// Scanned documents: one bit per pixel, 0 white, in the fax compressions or
// LZW in one strip; the stored bits are measured (inverting changes no
// statistic).
TEST_F(TiffRowsTest, BilevelDocumentScansGiveTheirBits) {
  const TTiffRecipe page = With(NoisyGrayTiff(1201, 97, 1, 12), [](TTiffRecipe& r) { r.photometric = PHOTOMETRIC_MINISWHITE; });
  for (const std::uint16_t compression :
       {COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4, COMPRESSION_CCITTRLE, COMPRESSION_LZW, COMPRESSION_PACKBITS}) {
    SCOPED_TRACE(compression);
    const TTiffRecipe recipe = With(page, [&](TTiffRecipe& r) {
      r.compression = compression;
      r.rowsPerStrip = 97;
    });
    const TReading reading = Read(recipe);
    ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.info.maxValue, 1U);
    EXPECT_EQ(reading.ended, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.samples, GrayOf(recipe));
  }
}

// Fax data that ends before its rows do: libtiff would fill them with white.
TEST_F(TiffRowsTest, FaxDataEndingEarlyIsCorruptAtItsRow) {
  const Bytes file = EncodeTiff(With(NoisyGrayTiff(301, 40, 1, 5), [](TTiffRecipe& r) {
    r.photometric = PHOTOMETRIC_MINISWHITE;
    r.compression = COMPRESSION_CCITTFAX4;
    r.rowsPerStrip = 40;
  }));
  const std::uint32_t stripBytes = static_cast<std::uint32_t>(file.size()) / 3;  // the strip holds most of the file
  const TReading reading = Read(WithTiffTag(file, TIFFTAG_STRIPBYTECOUNTS, stripBytes));
  ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
  EXPECT_EQ(reading.ended, TLoadOutcome::CorruptImage);
  EXPECT_LT(reading.rowsRead, 40);
}

TEST_F(TiffRowsTest, FirstPageIsMeasuredAndFurtherPagesAreNoted) {
  TTiffRecipe first = NoisyGrayTiff(12, 9, 8, 1);
  first.laterPages = {With(GrayRgbTiff(30, 40, 16, 2), [](TTiffRecipe& r) { r.samples[4] = 1; }),
                      NoisyGrayTiff(5, 5, 8, 3)};
  const TReading reading = Read(first);
  ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
  EXPECT_EQ(reading.info.pageCount, 3);
  EXPECT_EQ(reading.width, 12);
  EXPECT_EQ(reading.height, 9);
  EXPECT_EQ(reading.info.bitsPerSample, 8);
  EXPECT_EQ(reading.samples, GrayOf(first));
}

TEST_F(TiffRowsTest, FormsOtherThanGrayIntegersAreRefusedForTheirReasonOnceTheSizeIsKnown) {
  const TTiffRecipe gray = NoisyGrayTiff(20, 10, 8);
  const TTiffRecipe rgb = GrayRgbTiff(20, 10, 8);
  auto samples = [](TTiffRecipe r, std::uint16_t perPixel) {
    r.samples.resize(std::size_t{r.width} * r.height * perPixel);
    r.samplesPerPixel = perPixel;
    return r;
  };
  const struct {
    const char* name;
    TTiffRecipe recipe;
    TLoadOutcome outcome;
  } forms[] = {
      {"32-bit float",
       With(NoisyGrayTiff(20, 10, 16),
            [](TTiffRecipe& r) {
              r.bitsPerSample = 32;
              r.sampleFormat = SAMPLEFORMAT_IEEEFP;
            }),
       TLoadOutcome::FloatingPointSamples},
      {"16-bit float", With(NoisyGrayTiff(20, 10, 16), [](TTiffRecipe& r) { r.sampleFormat = SAMPLEFORMAT_IEEEFP; }),
       TLoadOutcome::FloatingPointSamples},
      {"32-bit float RGB",
       With(GrayRgbTiff(20, 10, 16),
            [](TTiffRecipe& r) {
              r.bitsPerSample = 32;
              r.sampleFormat = SAMPLEFORMAT_IEEEFP;
            }),
       TLoadOutcome::FloatingPointSamples},
      {"32-bit unsigned", NoisyGrayTiff(20, 10, 32), TLoadOutcome::UnsupportedSamples},
      {"16-bit complex integers", With(NoisyGrayTiff(20, 10, 16), [](TTiffRecipe& r) { r.sampleFormat = SAMPLEFORMAT_COMPLEXINT; }),
       TLoadOutcome::UnsupportedSamples},
      {"signed palette",
       With(gray,
            [](TTiffRecipe& r) {
              r.photometric = PHOTOMETRIC_PALETTE;
              r.sampleFormat = SAMPLEFORMAT_INT;
            }),
       TLoadOutcome::UnsupportedSamples},
      {"CMYK", With(samples(rgb, 4), [](TTiffRecipe& r) { r.photometric = PHOTOMETRIC_SEPARATED; }),
       TLoadOutcome::NotGray},
      {"YCbCr", With(rgb, [](TTiffRecipe& r) { r.photometric = PHOTOMETRIC_YCBCR; }), TLoadOutcome::NotGray},
      {"CIE L*a*b*", With(rgb, [](TTiffRecipe& r) { r.photometric = PHOTOMETRIC_CIELAB; }), TLoadOutcome::NotGray},
      {"transparency mask", With(NoisyGrayTiff(20, 10, 1), [](TTiffRecipe& r) { r.photometric = PHOTOMETRIC_MASK; }),
       TLoadOutcome::UnsupportedSamples},
      {"JPEG-compressed gray",
       With(gray,
            [](TTiffRecipe& r) {
              r.compression = COMPRESSION_JPEG;
              r.rowsPerStrip = 16;
            }),
       TLoadOutcome::LossyJpeg},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const TReading reading = Read(form.recipe);
    EXPECT_EQ(reading.opened, form.outcome);
    EXPECT_TRUE(reading.sizeRead);
    EXPECT_EQ(reading.width, 20);
    EXPECT_EQ(reading.height, 10);
  }
}

// JPEG 2000 (34712) is a compression libtiff does not decode.
TEST_F(TiffRowsTest, CompressionTheLibraryCannotDecodeIsSaidSo) {
  const TReading reading = Read(WithTiffTag(EncodeTiff(NoisyGrayTiff(20, 10, 8)), TIFFTAG_COMPRESSION, 34712));
  EXPECT_EQ(reading.opened, TLoadOutcome::UnsupportedCompression);
  EXPECT_TRUE(reading.sizeRead);
}

TEST_F(TiffRowsTest, ColourPixelEndsTheRunAtItsRow) {
  for (const std::uint16_t bits : {8, 16}) {
    SCOPED_TRACE(bits);
    TTiffRecipe recipe = GrayRgbTiff(9, 8, bits, 4);
    recipe.samples[(5 * 9 + 8) * 3 + 2] ^= 1;  // the blue of row 5's last pixel
    const TReading reading = Read(recipe);
    ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.ended, TLoadOutcome::NotGray);
    EXPECT_EQ(reading.rowsRead, 5);
  }
}

TEST_F(TiffRowsTest, SizesBeyondTheLimitsAreRefusedWithTheirSize) {
  const Bytes small = EncodeTiff(NoisyGrayTiff(16, 16, 8));
  auto sized = [&](std::uint32_t width, std::uint32_t height) {
    return WithTiffTag(WithTiffTag(small, TIFFTAG_IMAGEWIDTH, width), TIFFTAG_IMAGELENGTH, height);
  };
  const struct {
    Bytes bytes;
    TLoadOutcome outcome;
  } cases[] = {{sized(65536, 16), TLoadOutcome::WidthTooLarge},
               {sized(16, 65536), TLoadOutcome::HeightTooLarge},
               {sized(65535, 65535), TLoadOutcome::TooManyPixels}};
  for (const auto& sizeCase : cases) {
    const TReading reading = Read(sizeCase.bytes);
    EXPECT_EQ(reading.opened, sizeCase.outcome);
    EXPECT_TRUE(reading.sizeRead);
  }
}

TEST_F(TiffRowsTest, CutFilesAreInputTruncated) {
  // Libtiff writes the directory after the image data: a cut anywhere
  // leaves a directory that cannot be read, or (the last byte) a link to
  // the next directory that cannot.
  const Bytes file = EncodeTiff(NoisyGrayTiff(40, 30, 16));
  for (const std::size_t size :
       {std::size_t{4}, std::size_t{7}, std::size_t{9}, file.size() / 2, file.size() - 13, file.size() - 1}) {
    SCOPED_TRACE(size);
    const TReading reading = Read(CutTo(file, size));
    EXPECT_EQ(reading.opened, TLoadOutcome::InputTruncated);
    EXPECT_FALSE(reading.sizeRead);
  }
}

TEST_F(TiffRowsTest, ImageDataPastTheEndIsInputTruncatedBeforeAnyRow) {
  const TTiffRecipe oneStrip = With(NoisyGrayTiff(40, 30, 8), [](TTiffRecipe& r) { r.rowsPerStrip = 30; });
  const Bytes plain = EncodeTiff(oneStrip);
  const Bytes deflated = EncodeTiff(With(oneStrip, [](TTiffRecipe& r) { r.compression = COMPRESSION_ADOBE_DEFLATE; }));
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"strip starts near the end",
       WithTiffTag(plain, TIFFTAG_STRIPOFFSETS, static_cast<std::uint32_t>(plain.size() - 20))},
      {"strip starts past the end", WithTiffTag(plain, TIFFTAG_STRIPOFFSETS, 1U << 30)},
      {"compressed strip runs past the end",
       WithTiffTag(deflated, TIFFTAG_STRIPBYTECOUNTS, static_cast<std::uint32_t>(deflated.size()))},
      {"huge size declared over a 16 x 16 strip",
       WithTiffTag(WithTiffTag(WithTiffTag(EncodeTiff(NoisyGrayTiff(16, 16, 8)), TIFFTAG_IMAGEWIDTH, 65535),
                               TIFFTAG_IMAGELENGTH, 32767),
                   TIFFTAG_ROWSPERSTRIP, 32767)},
  };
  for (const auto& cut : cases) {
    SCOPED_TRACE(cut.name);
    const TReading reading = Read(cut.bytes);
    EXPECT_EQ(reading.opened, TLoadOutcome::InputTruncated);
    EXPECT_TRUE(reading.sizeRead);
  }
}

// Strips or tiles without an offset or a byte count, or uncompressed ones
// too short for their samples: refused before any row, never read as
// pixels of some value.
TEST_F(TiffRowsTest, PixelsTheFileDoesNotHoldAreRefusedBeforeAnyRow) {
  // Six 16 x 16 tiles, then a size of 275 x 2866 tiles declared: the tile
  // offsets no longer have the count the size asks for, and libtiff ignores
  // them (a file reported from the field was exactly this).
  const Bytes sixTiles = EncodeTiff(Tiled(NoisyGrayTiff(96, 16, 8)));
  const Bytes oneTile = EncodeTiff(Tiled(NoisyGrayTiff(16, 16, 8)));
  const Bytes strips = EncodeTiff(With(NoisyGrayTiff(16, 16, 8), [](TTiffRecipe& r) { r.rowsPerStrip = 1; }));
  const Bytes deflated = EncodeTiff(With(NoisyGrayTiff(16, 16, 8), [](TTiffRecipe& r) {
    r.compression = COMPRESSION_ADOBE_DEFLATE;
    r.rowsPerStrip = 16;
  }));
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"tile offsets of the wrong count",
       WithTiffTag(WithTiffTag(sixTiles, TIFFTAG_IMAGEWIDTH, 4392), TIFFTAG_IMAGELENGTH, 45844)},
      {"strip offsets of the wrong count", WithTiffTag(strips, TIFFTAG_IMAGELENGTH, 1000)},
      {"uncompressed tile shorter than its samples", WithTiffTag(oneTile, TIFFTAG_TILEBYTECOUNTS, 255)},
      {"tile without an offset", WithTiffTag(oneTile, TIFFTAG_TILEOFFSETS, 0)},
      {"tile of no bytes", WithTiffTag(oneTile, TIFFTAG_TILEBYTECOUNTS, 0)},
      {"compressed tile of no bytes",
       WithTiffTag(EncodeTiff(With(Tiled(NoisyGrayTiff(16, 16, 8)), [](TTiffRecipe& r) { r.compression = COMPRESSION_LZW; })),
                   TIFFTAG_TILEBYTECOUNTS, 0)},
      {"compressed strip without an offset", WithTiffTag(deflated, TIFFTAG_STRIPOFFSETS, 0)},
  };
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged.name);
    const TReading reading = Read(damaged.bytes);
    EXPECT_EQ(reading.opened, TLoadOutcome::CorruptImage);
    EXPECT_TRUE(reading.sizeRead);
  }
}

// The displayed picture, from the stored one, for each orientation: written
// out here independently of the reader.
std::uint16_t DisplayedAt(const std::vector<std::uint16_t>& stored, int storedWidth, int storedHeight, int orientation,
                          int y, int x) {
  auto at = [&](int r, int c) { return stored[static_cast<std::size_t>(r) * storedWidth + c]; };
  const int w = storedWidth;
  const int h = storedHeight;
  switch (orientation) {
    case 2: return at(y, w - 1 - x);
    case 3: return at(h - 1 - y, w - 1 - x);
    case 4: return at(h - 1 - y, x);
    case 5: return at(x, y);
    case 6: return at(h - 1 - x, y);
    case 7: return at(h - 1 - x, w - 1 - y);
    case 8: return at(x, w - 1 - y);
    default: return at(y, x);
  }
}

// Every orientation delivers the displayed picture: its size, and rows in
// the order (and direction) the reader states.
TEST_F(TiffRowsTest, EveryOrientationDeliversTheDisplayedPicture) {
  constexpr int kStoredWidth = 13;
  constexpr int kStoredHeight = 7;
  for (const std::uint16_t bits : {8, 12}) {
    for (std::uint16_t orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(std::to_string(bits) + " bits, orientation " + std::to_string(orientation));
      const TTiffRecipe recipe = With(NoisyGrayTiff(kStoredWidth, kStoredHeight, bits, orientation), [&](TTiffRecipe& r) {
        r.orientation = orientation;
        r.resolutionUnit = RESUNIT_CENTIMETER;
        r.xResolution = 100;
        r.yResolution = 50;
      });
      const TReading reading = Read(recipe);
      ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
      const bool swapped = orientation >= 5;
      const int width = swapped ? kStoredHeight : kStoredWidth;
      const int height = swapped ? kStoredWidth : kStoredHeight;
      EXPECT_EQ(reading.width, width);
      EXPECT_EQ(reading.height, height);
      ASSERT_EQ(reading.info.width, width);
      ASSERT_EQ(reading.info.height, height);
      EXPECT_EQ(reading.info.pixelsPerMetreX, swapped ? 5000 : 10000);
      EXPECT_EQ(reading.info.pixelsPerMetreY, swapped ? 10000 : 5000);
      ASSERT_EQ(reading.samples.size(), static_cast<std::size_t>(width) * height);
      const std::vector<std::uint16_t> stored = GrayOf(recipe);
      for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
          const int y = reading.info.bottomUp ? height - 1 - row : row;
          const int x = reading.info.mirrored ? width - 1 - column : column;
          ASSERT_EQ(reading.samples[static_cast<std::size_t>(row) * width + column],
                    DisplayedAt(stored, kStoredWidth, kStoredHeight, orientation, y, x))
              << "row " << row << ", column " << column;
        }
      }
    }
  }
}

// Turning needs the whole picture in memory: beyond kMaxTurnedBytes it is
// refused, with the displayed size, before any data is looked at.
TEST_F(TiffRowsTest, TurningBeyondItsMemoryIsRefused) {
  const Bytes small = EncodeTiff(With(NoisyGrayTiff(16, 16, 8), [](TTiffRecipe& r) { r.orientation = 6; }));
  const Bytes small16 = EncodeTiff(With(NoisyGrayTiff(16, 16, 16), [](TTiffRecipe& r) { r.orientation = 8; }));
  auto sized = [](const Bytes& file, std::uint32_t width, std::uint32_t height) {
    return WithTiffTag(WithTiffTag(file, TIFFTAG_IMAGEWIDTH, width), TIFFTAG_IMAGELENGTH, height);
  };
  const struct {
    const char* name;
    Bytes bytes;
    TLoadOutcome outcome;
  } cases[] = {
      {"8-bit, 2^28 pixels", sized(small, 16384, 16384), TLoadOutcome::CorruptImage},  // turnable; the data is not there
      {"8-bit, 2^28 + 1 pixels", sized(small, 65535, 4097), TLoadOutcome::TurnedTooLarge},
      {"16-bit, 2^27 pixels", sized(small16, 16384, 8192), TLoadOutcome::CorruptImage},
      {"16-bit, 2^27 + 1 pixels", sized(small16, 8193, 16383), TLoadOutcome::TurnedTooLarge},
  };
  for (const auto& size : cases) {
    SCOPED_TRACE(size.name);
    const TReading reading = Read(size.bytes);
    EXPECT_EQ(reading.opened, size.outcome);
    EXPECT_TRUE(reading.sizeRead);
  }
  const TReading turned = Read(sized(small16, 8193, 16383));
  EXPECT_EQ(turned.width, 16383);
  EXPECT_EQ(turned.height, 8193);
}

TEST_F(TiffRowsTest, CompressedDataThatEndsEarlyIsCorruptAtItsRow) {
  // A huge size declared over a small compressed strip: nothing large is
  // allocated, and the first row the data cannot fill ends the run.
  const Bytes small = EncodeTiff(With(NoisyGrayTiff(16, 16, 8), [](TTiffRecipe& r) {
    r.compression = COMPRESSION_ADOBE_DEFLATE;
    r.rowsPerStrip = 16;
  }));
  const Bytes huge = WithTiffTag(WithTiffTag(WithTiffTag(small, TIFFTAG_IMAGEWIDTH, 65535), TIFFTAG_IMAGELENGTH, 32767),
                                 TIFFTAG_ROWSPERSTRIP, 32767);
  const TReading reading = Read(huge);
  ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
  EXPECT_EQ(reading.ended, TLoadOutcome::CorruptImage);
  EXPECT_EQ(reading.rowsRead, 0);
}

TEST_F(TiffRowsTest, DamagedCompressedDataIsCorruptImage) {
  const TTiffRecipe recipe = NoisyGrayTiff(40, 30, 8, 11);
  for (const std::uint16_t compression : {COMPRESSION_ADOBE_DEFLATE, COMPRESSION_LZW}) {
    SCOPED_TRACE(compression);
    Bytes bytes = EncodeTiff(With(recipe, [&](TTiffRecipe& r) {
      r.compression = compression;
      r.rowsPerStrip = 30;
    }));
    std::fill(bytes.begin() + 8, bytes.begin() + 40, 0xFF);  // the start of the one strip
    const TReading reading = Read(bytes);
    ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.ended, TLoadOutcome::CorruptImage);
  }
}

TEST_F(TiffRowsTest, RowOfTilesBeyondTheBufferIsRefused) {
  // 17 tiles of 2048 x 2048 bytes across: 68 MiB for one row of tiles.
  const TTiffRecipe wide = With(NoisyGrayTiff(32769, 1, 8), [](TTiffRecipe& r) {
    r.tileWidth = 2048;
    r.tileLength = 2048;
    r.compression = COMPRESSION_ADOBE_DEFLATE;
    r.writtenRows = 1;
  });
  const TReading reading = Read(wide);
  EXPECT_EQ(reading.opened, TLoadOutcome::UnsupportedSamples);
  EXPECT_TRUE(reading.sizeRead);
}

TEST_F(TiffRowsTest, StripBeyondTheBufferIsRefused) {
  // A Deflate strip declared 65 MiB long, inside a file made that long with
  // zero bytes (sparse, so the test writes next to nothing).
  const Bytes small = EncodeTiff(With(NoisyGrayTiff(40, 30, 8), [](TTiffRecipe& r) {
    r.compression = COMPRESSION_ADOBE_DEFLATE;
    r.rowsPerStrip = 30;
  }));
  const std::string path = folder.WriteFile("image.tif", WithTiffTag(small, TIFFTAG_STRIPBYTECOUNTS, 65U << 20));
  std::filesystem::resize_file(path, 66U << 20);
  const TLoadResult result = LoadGrayImage(path, *image);
  EXPECT_EQ(result.outcome, TLoadOutcome::UnsupportedSamples);
  EXPECT_TRUE(result.sizeRead);
}

TEST_F(TiffRowsTest, ResolutionIsGivenInPixelsPerMetre) {
  const struct {
    const char* name;
    std::uint16_t unit;
    float x;
    float y;
    double expectedX;
    double expectedY;
  } cases[] = {{"inch", RESUNIT_INCH, 300, 150, 300 / 0.0254, 150 / 0.0254},
               {"centimetre", RESUNIT_CENTIMETER, 118.5F, 40, 11850, 4000},
               {"no unit", RESUNIT_NONE, 300, 300, 0, 0},
               {"no resolution", 0, 0, 0, 0, 0}};
  for (const auto& resolution : cases) {
    SCOPED_TRACE(resolution.name);
    const TReading reading = Read(With(NoisyGrayTiff(4, 3, 8), [&](TTiffRecipe& r) {
      r.resolutionUnit = resolution.unit;
      r.xResolution = resolution.x;
      r.yResolution = resolution.y;
    }));
    ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.info.pixelsPerMetreX, resolution.expectedX);
    EXPECT_EQ(reading.info.pixelsPerMetreY, resolution.expectedY);
  }
}

TEST_F(TiffRowsTest, LibtiffPrintsNothing) {
  const Bytes file = EncodeTiff(With(NoisyGrayTiff(40, 30, 8), [](TTiffRecipe& r) { r.rowsPerStrip = 30; }));
  Bytes damaged = EncodeTiff(With(NoisyGrayTiff(40, 30, 8), [](TTiffRecipe& r) {
    r.compression = COMPRESSION_ADOBE_DEFLATE;
    r.rowsPerStrip = 30;
  }));
  std::fill(damaged.begin() + 8, damaged.begin() + 40, 0xFF);
  ::testing::internal::CaptureStderr();
  Read(CutTo(file, file.size() / 2));
  Read(CutTo(file, 6));
  Read(WithTiffTag(file, TIFFTAG_STRIPBYTECOUNTS, 7));
  Read(WithTiffTag(file, TIFFTAG_PHOTOMETRIC, 77));
  Read(damaged);
  Read(Bytes{'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace mottlex
