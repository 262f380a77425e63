// Tiff files written by libtiff, read back through the loader: every stored
// form gives exactly its samples, every other form its own refusal.
#include <gtest/gtest.h>
#include <tiffio.h>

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
  // Holds complete rows only, width values apiece in the order they were read; a row that ended
  // the run adds nothing here.
  std::vector<std::uint16_t> samples;
  // Counts the rows delivered, and so is also the index of the row that failed when ended is not
  // Loaded.
  std::int32_t rowsRead = 0;
  // Stays Loaded when the file was refused at opening, so it means something only once opened has
  // been checked. The tests that look at it assert opened first.
  TLoadOutcome ended = TLoadOutcome::Loaded;
};

// The gray value of every pixel of a recipe: its one sample, or its red one.
std::vector<std::uint16_t> GrayOf(const TTiffRecipe& recipe) {
  std::vector<std::uint16_t> gray;
  // Samples of one pixel lie next to each other, so a step of samplesPerPixel lands on the first
  // sample of each pixel: indices 0, 1, 2 for gray and 0, 3, 6 for RGB.
  for (std::size_t i = 0; i < recipe.samples.size(); i += recipe.samplesPerPixel) {
    gray.push_back(static_cast<std::uint16_t>(recipe.samples[i]));
  }
  return gray;
}

// Takes the recipe by value and changes the copy, so one base recipe can serve many forms in a
// table without one form's change leaking into the next.
TTiffRecipe With(TTiffRecipe recipe, const std::function<void(TTiffRecipe&)>& change) {
  change(recipe);
  return recipe;
}

// Works on its own copy, which lets the caller cut the same file at several lengths. A size above
// the current one would pad with zeros instead of cutting.
Bytes CutTo(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

class TiffRowsTest : public ::testing::Test {
 protected:
  // Writes the bytes to the scratch folder, opens them through the loader and pulls rows until the
  // declared height is reached or a row reports something else. Empty bytes stand for a recipe
  // that could not be encoded; that is recorded as a failure, and reading goes on.
  TReading Read(const Bytes& bytes) {
    EXPECT_FALSE(bytes.empty()) << "the writer refused the recipe";
    TReading reading;
    TLoadResult result = LoadGrayImage(folder.WriteFile("image.tif", bytes), *image);
    reading.opened = result.outcome;
    reading.sizeRead = result.sizeRead;
    reading.width = result.width;
    reading.height = result.height;
    // The size is copied before this return because a refused file may still have told its size,
    // which the refusal tests check. The row reader is touched only past this point, after a
    // successful opening.
    if (result.outcome != TLoadOutcome::Loaded) return reading;
    reading.info = result.rows->Info();
    // One buffer serves for all rows and holds 16-bit values whatever the file's depth, so 8-bit
    // and 16-bit files are compared in the same type.
    std::vector<std::uint16_t> row(static_cast<std::size_t>(reading.info.width));
    for (; reading.rowsRead < reading.info.height; ++reading.rowsRead) {
      // A row that came through carries no outcome, so the missing value is turned into Loaded;
      // anything else is the reason the run ended.
      reading.ended = result.rows->ReadRow(row.data()).value_or(TLoadOutcome::Loaded);
      // Leaves before the samples are appended and before the counter goes up. Without that order
      // a half-filled row would enter samples and rowsRead would no longer name the failing row.
      if (reading.ended != TLoadOutcome::Loaded) break;
      reading.samples.insert(reading.samples.end(), row.begin(), row.end());
    }
    return reading;
  }

  TReading Read(const TTiffRecipe& recipe) { return Read(EncodeTiff(recipe)); }

  TScratchDirectory folder;
  // One image is reused for every Read within a test, so a loop over forms also checks that a load
  // does not depend on what an earlier one left behind. Googletest builds a new fixture, and with
  // it a new image, for each test.
  std::unique_ptr<TGrayImage> image = std::make_unique<TGrayImage>();
};

TEST_F(TiffRowsTest, EveryStoredFormGivesExactlyItsSamples) {
  // The size 37 x 23 is a multiple of none of the smaller strip and tile sizes below. Strips of 7
  // rows leave a last one of 2 rows, and 16 x 16 tiles make 3 x 2 tiles whose last column uses 5
  // pixels and whose last row uses 7 lines.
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
                                                // The expected samples remain GrayOf(recipe), so a
                                                // min-is-white file has to come back uninverted: a
                                                // stored 0 is read as 0, not as 65535.
                                                r.photometric = PHOTOMETRIC_MINISWHITE;
                                                r.bigEndian = true;
                                              })},
      {"8-bit LZW", With(gray8, [](TTiffRecipe& r) { r.compression = COMPRESSION_LZW; })},
      {"16-bit LZW big-endian with predictor", With(gray16,
                                                    [](TTiffRecipe& r) {
                                                      // The horizontal predictor stores differences
                                                      // between neighbouring samples. With 16-bit
                                                      // big-endian data the bytes have to be put in native
                                                      // order before the differences are added up, since a
                                                      // carry from the low byte would otherwise go the
                                                      // wrong way.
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
                               // As many rows as the image is high, so the whole picture is one
                               // strip and every row comes out of a single compressed run.
                               r.rowsPerStrip = 23;
                               r.compression = COMPRESSION_LZW;
                             })},
      {"one large uncompressed strip (libtiff chops it)",
       With(NoisyGrayTiff(301, 211, 8, 9), [](TTiffRecipe& r) { r.rowsPerStrip = 211; })},
      {"16x16 tiles with edge tiles", With(gray8,
                                           [](TTiffRecipe& r) {
                                             // Edge tiles are stored at full size, 16 x 16, though
                                             // only part of them belongs to the picture. The
                                             // padding must not turn up in the rows.
                                             r.tileWidth = 16;
                                             r.tileLength = 16;
                                           })},
      {"16-bit Deflate tiles big-endian", With(gray16,
                                               [](TTiffRecipe& r) {
                                                 // Width and length differ here, so a mix-up of the
                                                 // two would show. Two tiles lie across the image,
                                                 // and the second one holds just 5 of its columns.
                                                 r.tileWidth = 32;
                                                 r.tileLength = 16;
                                                 r.compression = COMPRESSION_ADOBE_DEFLATE;
                                                 r.bigEndian = true;
                                               })},
      {"one tile larger than the image", With(gray16,
                                              [](TTiffRecipe& r) {
                                                // The tile exceeds the image in both directions, so
                                                // even the first row takes only 37 of the 64 samples
                                                // in a tile line.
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
    // An assertion ends the whole test and not only this form; the fields compared below keep
    // their defaults when the file did not open.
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
    // Compares the whole vectors, so a missing or surplus row fails as well as a wrong value: 37 x
    // 23 has to give exactly 851 samples.
    EXPECT_EQ(reading.samples, GrayOf(form.recipe));
  }
}

TEST_F(TiffRowsTest, FirstPageIsMeasuredAndFurtherPagesAreNoted) {
  TTiffRecipe first = NoisyGrayTiff(12, 9, 8, 1);
  // The later pages differ from the first in size, and the second also in depth and colour form.
  // Sample 4 is the green of that page's second pixel, changed on its own. None of this may affect
  // the first page's 12 x 9 samples.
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

TEST_F(TiffRowsTest, FormsOtherThanGrayIntegersAreRefusedOnceTheSizeIsKnown) {
  const TTiffRecipe gray = NoisyGrayTiff(20, 10, 8);
  const struct {
    const char* name;
    TTiffRecipe recipe;
    TLoadOutcome outcome;
  } forms[] = {
      {"32-bit float",
       With(NoisyGrayTiff(20, 10, 16),
            [](TTiffRecipe& r) {
              // The values are made for 16 bits and then declared as 32-bit floats. The refusal
              // comes from opening the file, so no sample is ever compared and the values need not
              // make sense as floats.
              r.bitsPerSample = 32;
              r.sampleFormat = SAMPLEFORMAT_IEEEFP;
            }),
       TLoadOutcome::UnsupportedSamples},
      {"16-bit signed",
       With(NoisyGrayTiff(20, 10, 15),
            [](TTiffRecipe& r) {
              // Made with 15 bits and declared as 16, so the values fit the non-negative half of a
              // signed sample, 0 to 32767. The sample format alone has to cause the refusal.
              r.bitsPerSample = 16;
              r.sampleFormat = SAMPLEFORMAT_INT;
            }),
       TLoadOutcome::UnsupportedSamples},
      {"12-bit", NoisyGrayTiff(20, 10, 12), TLoadOutcome::UnsupportedSamples},
      {"32-bit unsigned", NoisyGrayTiff(20, 10, 32), TLoadOutcome::UnsupportedSamples},
      {"4-bit", NoisyGrayTiff(20, 10, 4), TLoadOutcome::UnsupportedSamples},
      {"1-bit", NoisyGrayTiff(20, 10, 1), TLoadOutcome::UnsupportedSamples},
      {"8-bit palette", With(gray, [](TTiffRecipe& r) { r.photometric = PHOTOMETRIC_PALETTE; }),
       TLoadOutcome::UnsupportedSamples},
      {"gray with an extra sample",
       With(GrayRgbTiff(20, 10, 8),
            [](TTiffRecipe& r) {
              // The list length has to match the new layout of width x height x samples per pixel:
              // the 600 RGB samples shrink to 400 for two per pixel.
              r.samples.resize(20 * 10 * 2);
              r.samplesPerPixel = 2;
              r.extraSamples = 1;
              r.photometric = PHOTOMETRIC_MINISBLACK;
            }),
       TLoadOutcome::UnsupportedSamples},
      {"RGB with an extra sample",
       With(GrayRgbTiff(20, 10, 8),
            [](TTiffRecipe& r) {
              // Grows the list from 600 to 800 samples; resize fills the new ones with zeros.
              r.samples.resize(20 * 10 * 4);
              r.samplesPerPixel = 4;
              r.extraSamples = 1;
            }),
       TLoadOutcome::UnsupportedSamples},
      {"RGB in separate planes",
       With(GrayRgbTiff(20, 10, 8), [](TTiffRecipe& r) { r.planarConfig = PLANARCONFIG_SEPARATE; }),
       TLoadOutcome::UnsupportedSamples},
      {"CMYK",
       With(GrayRgbTiff(20, 10, 8),
            [](TTiffRecipe& r) {
              r.samples.resize(20 * 10 * 4);
              r.samplesPerPixel = 4;
              r.photometric = PHOTOMETRIC_SEPARATED;
            }),
       TLoadOutcome::UnsupportedSamples},
      {"two-sample gray without extra-sample tag",
       With(GrayRgbTiff(20, 10, 8),
            [](TTiffRecipe& r) {
              // The same two samples per pixel as the extra-sample case, but with nothing
              // declaring the second one, so the sample count by itself has to be enough for a
              // refusal.
              r.samples.resize(20 * 10 * 2);
              r.samplesPerPixel = 2;
              r.photometric = PHOTOMETRIC_MINISBLACK;
            }),
       TLoadOutcome::UnsupportedSamples},
      {"JPEG-compressed gray",
       With(gray,
            [](TTiffRecipe& r) {
              r.compression = COMPRESSION_JPEG;
              // Libtiff wants JPEG strips in multiples of 8 rows. 16 meets that and still covers
              // all 10 rows in one strip.
              r.rowsPerStrip = 16;
            }),
       TLoadOutcome::LossyJpeg},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const TReading reading = Read(form.recipe);
    // Expectations rather than assertions: these checks read only plain fields of the reading, so
    // one wrong form does not keep the others from being tried.
    EXPECT_EQ(reading.opened, form.outcome);
    EXPECT_TRUE(reading.sizeRead);
    EXPECT_EQ(reading.width, 20);
    EXPECT_EQ(reading.height, 10);
  }
}

TEST_F(TiffRowsTest, ColourPixelEndsTheRunAtItsRow) {
  for (const std::uint16_t bits : {8, 16}) {
    SCOPED_TRACE(bits);
    TTiffRecipe recipe = GrayRgbTiff(9, 8, bits, 4);
    // The index is (row x width + column) x 3 + channel, here 53 x 3 + 2 = 161. Flipping the
    // lowest bit makes the smallest colour difference there is, one step, at either depth.
    recipe.samples[(5 * 9 + 8) * 3 + 2] ^= 1;  // the blue of row 5's last pixel
    const TReading reading = Read(recipe);
    ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.ended, TLoadOutcome::NotGray);
    // Rows 0 to 4 are delivered. Row 5 is refused as a whole, although its first eight pixels are
    // gray.
    EXPECT_EQ(reading.rowsRead, 5);
  }
}

TEST_F(TiffRowsTest, SizesBeyondTheLimitsAreRefusedWithTheirSize) {
  const Bytes small = EncodeTiff(NoisyGrayTiff(16, 16, 8));
  // Writes a small valid file once and then overwrites its size tags, so no gigabyte image has to
  // be encoded. 65536 is one more than a side may have; 65535 x 65535 passes on each side and
  // fails only by its product of 4,294,836,225 pixels.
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
  // The classic header is 8 bytes, so 4 and 7 cut into it and 9 leaves one byte of image data.
  // Taking 13 bytes off the end removes the 4-byte link and 9 of the 12 bytes of the last
  // directory entry.
  for (const std::size_t size :
       {std::size_t{4}, std::size_t{7}, std::size_t{9}, file.size() / 2, file.size() - 13, file.size() - 1}) {
    SCOPED_TRACE(size);
    const TReading reading = Read(CutTo(file, size));
    EXPECT_EQ(reading.opened, TLoadOutcome::InputTruncated);
    // Holds for the last cut too, where the entries for width and height are still in the file: a
    // directory that is not complete gives no size.
    EXPECT_FALSE(reading.sizeRead);
  }
}

TEST_F(TiffRowsTest, ImageDataPastTheEndIsInputTruncatedBeforeAnyRow) {
  // With one strip, its offset and its byte count are single values in the directory, so replacing
  // one tag moves or stretches all of the image data.
  const TTiffRecipe oneStrip = With(NoisyGrayTiff(40, 30, 8), [](TTiffRecipe& r) { r.rowsPerStrip = 30; });
  const Bytes plain = EncodeTiff(oneStrip);
  const Bytes deflated = EncodeTiff(With(oneStrip, [](TTiffRecipe& r) { r.compression = COMPRESSION_ADOBE_DEFLATE; }));
  // The first case leaves 20 bytes for a strip that needs 40 x 30 = 1200. The third gives the
  // strip the length of the whole file, which overruns because the strip does not start at byte 0.
  // The last declares 65535 x 32767 bytes, a size within the limits, over 256 stored ones.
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
    // The outcome is that of opening, not of a row: where the data lies and how long it is can be
    // checked against the file before decoding starts.
    EXPECT_EQ(reading.opened, TLoadOutcome::InputTruncated);
    EXPECT_TRUE(reading.sizeRead);
  }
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
  // Unlike the uncompressed case above, the directory gives no sign of the shortage. The strip
  // lies inside the file, and only decoding shows that it yields 16 x 16 = 256 bytes where row 0
  // alone needs 65535. So the opening succeeds and the row fails.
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
    // Byte 8 follows the header, so header and directory stay intact and the file still opens.
    // Bytes of 0xFF make no valid zlib header, and as 9-bit LZW codes they give 511, which is not
    // in the table at the start.
    std::fill(bytes.begin() + 8, bytes.begin() + 40, 0xFF);  // the start of the one strip
    const TReading reading = Read(bytes);
    ASSERT_EQ(reading.opened, TLoadOutcome::Loaded);
    EXPECT_EQ(reading.ended, TLoadOutcome::CorruptImage);
  }
}

TEST_F(TiffRowsTest, RowOfTilesBeyondTheBufferIsRefused) {
  // 17 tiles of 2048 x 2048 bytes across: 68 MiB for one row of tiles.
  const TTiffRecipe wide = With(NoisyGrayTiff(32769, 1, 8), [](TTiffRecipe& r) {
    // 16 tiles cover 32768 pixels; the one pixel more in the width of 32769 adds a 17th tile and
    // takes the row of tiles from 64 to 68 MiB.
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
  // The file has to be longer than the declared strip, or the strip would run past the end and the
  // outcome would be InputTruncated. 66 MiB leaves room for the 65 MiB and for what comes before
  // them.
  std::filesystem::resize_file(path, 66U << 20);
  // Calls the loader directly because the file is lengthened between writing and loading, which
  // Read does in one go.
  const TLoadResult result = LoadGrayImage(path, *image);
  EXPECT_EQ(result.outcome, TLoadOutcome::UnsupportedSamples);
  EXPECT_TRUE(result.sizeRead);
}

TEST_F(TiffRowsTest, ResolutionIsGivenInPixelsPerMetre) {
  // An inch is 0.0254 m, so 300 per inch is 300 / 0.0254, about 11811.02. A centimetre multiplies
  // by 100: 118.5 gives 11850. Without a unit the two numbers state only a pixel shape, so both
  // results are 0.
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
    // Exact equality of doubles, so the conversion has to round just as 300 / 0.0254 does; a
    // factor such as 39.37 would fail. 118.5 has an exact float form, which keeps the centimetre
    // case exact.
    EXPECT_EQ(reading.info.pixelsPerMetreX, resolution.expectedX);
    EXPECT_EQ(reading.info.pixelsPerMetreY, resolution.expectedY);
  }
}

TEST_F(TiffRowsTest, LibtiffPrintsNothing) {
  const Bytes file = EncodeTiff(With(NoisyGrayTiff(40, 30, 8), [](TTiffRecipe& r) { r.rowsPerStrip = 30; }));
  // Both files are encoded before the capture starts, so that anything the writer prints is not
  // counted against the loader.
  Bytes damaged = EncodeTiff(With(NoisyGrayTiff(40, 30, 8), [](TTiffRecipe& r) {
    r.compression = COMPRESSION_ADOBE_DEFLATE;
    r.rowsPerStrip = 30;
  }));
  std::fill(damaged.begin() + 8, damaged.begin() + 40, 0xFF);
  ::testing::internal::CaptureStderr();
  // The readings are dropped: libtiff's default handlers print to stderr, and that output is the
  // only thing checked. The calls cover a missing directory, a cut header, a strip count too short
  // for its rows, an undefined photometric value and damaged data.
  Read(CutTo(file, file.size() / 2));
  Read(CutTo(file, 6));
  Read(WithTiffTag(file, TIFFTAG_STRIPBYTECOUNTS, 7));
  Read(WithTiffTag(file, TIFFTAG_PHOTOMETRIC, 77));
  Read(damaged);
  // A little-endian header whose directory offset is 0x7FFFFFFF, in a file of 11 bytes.
  Read(Bytes{'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace mottlex
