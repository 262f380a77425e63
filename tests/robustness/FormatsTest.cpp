// One picture in every form the tool reads, through mottlex-cli: each gives
// the result file of the same picture as an 8-bit uncompressed bitmap and
// hands on its description (bits per sample, and the resolution wherever the
// form can state one); its 16-bit forms give the same ratios and correctly
// rounded deviations; and a picture past 2000 x 2000 agrees with the plain
// transcription.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <sstream>

#include "BitmapWriter.h"
#include "CliProcess.h"
#include "ExactStatistics.h"
#include "LiteralNoise.h"
#include "PngWriter.h"
#include "PnmWriter.h"
#include "RunExpectations.h"
#include "TempFolder.h"
#include "TiffWriter.h"

namespace mottlex::robustness {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Samples = std::vector<std::uint16_t>;
using testing::TTempFolder;

constexpr int kWidth = 53;
constexpr int kHeight = 41;
// The resolution every form that can state one states: 500 and 400 pixels
// a centimetre, different across and down so that a swap shows.
constexpr std::int32_t kPixelsPerMetreX = 50000;
constexpr std::int32_t kPixelsPerMetreY = 40000;

// The picture, top row first: blotches and grain.
Samples Picture(int scale = 1) {
  std::mt19937 random(8);
  Samples samples(kWidth * kHeight);
  for (int r = 0; r < kHeight; ++r) {
    for (int c = 0; c < kWidth; ++c) {
      const int blotch = ((r / 5 + c / 7) % 3) * 60;
      samples[r * kWidth + c] = static_cast<std::uint16_t>((blotch + random() % 90) * scale);
    }
  }
  return samples;
}

TBitmapRecipe BitmapOf(const Samples& picture, const std::function<void(TBitmapRecipe&)>& change = {}) {
  // Bitmaps store the bottom line first.
  TBitmapRecipe recipe = GrayBitmap(kWidth, kHeight, [&](std::int32_t r, std::int32_t c) {
    return static_cast<std::uint8_t>(picture[(kHeight - 1 - r) * kWidth + c]);
  });
  recipe.pixelsPerMetreX = kPixelsPerMetreX;
  recipe.pixelsPerMetreY = kPixelsPerMetreY;
  if (change) change(recipe);
  return recipe;
}

Bytes Png(const Samples& picture, TPngColour colour, int bits, bool interlaced = false) {
  TPngRecipe recipe = GrayPng(kWidth, kHeight, colour, bits, [&](std::int32_t r, std::int32_t c) {
    return picture[r * kWidth + c];
  });
  recipe.interlaced = interlaced;
  recipe.pixelsPerUnit = {{kPixelsPerMetreX, kPixelsPerMetreY}};
  return EncodePng(recipe);
}

Bytes Tiff(const Samples& picture, std::uint16_t bits, const std::function<void(TTiffRecipe&)>& change = {}) {
  TTiffRecipe recipe = NoisyGrayTiff(kWidth, kHeight, bits);
  recipe.samples.assign(picture.begin(), picture.end());
  recipe.resolutionUnit = 3;  // centimetre
  recipe.xResolution = kPixelsPerMetreX / 100.0F;
  recipe.yResolution = kPixelsPerMetreY / 100.0F;
  if (change) change(recipe);
  return EncodeTiff(recipe);
}

Bytes Pnm(const Samples& picture, int form, std::uint32_t maxval) {
  TPnmRecipe recipe;
  recipe.form = form;
  recipe.width = kWidth;
  recipe.height = kHeight;
  recipe.maxval = maxval;
  recipe.samples = picture;
  return EncodePnm(recipe);
}

struct TForm {
  const char* name;
  std::function<Bytes(const Samples&)> encode;
  bool statesResolution = true;  // PNM has no field for it
};

TCliRun Measure(const TTempFolder& folder, const std::string& name, const Bytes& bytes) {
  testing::WriteAllBytes(folder / name, {bytes.begin(), bytes.end()});
  std::filesystem::remove(folder / "resultSD.csv");
  return RunCli(name, folder.Path());
}

// The `bits` column of the one-image table mottlex-cli makes of `name`.
std::string TableBits(const TTempFolder& folder, const std::string& name) {
  const TCliRun run = RunCliWith({"--table", "--", name}, folder.Path());
  std::istringstream table(run.standardOutput);
  std::string header, line;
  std::getline(table, header);
  std::getline(table, line);
  std::istringstream names(header), fields(line);
  for (std::string column, field; std::getline(names, column, ',') && std::getline(fields, field, ',');) {
    if (column == "bits") return field;
  }
  return "<no bits column in: " + run.standardOutput + ">";
}

// A grain length line of a single run with --lags ("Grain length - Vert.:
// 3.47 px (69.4 µm)"), the micrometres only when the file states its
// resolution; none when no grain length was reached.
struct TGrainLine {
  double pixels = 0;
  std::optional<double> micrometres;
};

// `text` is a number with exactly `decimals` decimals ("3.47" for 2).
bool IsFixedDecimal(const std::string& text, std::size_t decimals) {
  const std::size_t point = text.find('.');
  return point != std::string::npos && point > 0 && text.size() - point - 1 == decimals &&
         text.find_first_not_of("0123456789.") == std::string::npos && text.find('.', point + 1) == std::string::npos;
}

std::optional<TGrainLine> GrainLine(const std::string& output, const std::string& direction) {
  const std::string lead = "Grain length - " + direction + ".: ";
  const std::size_t start = output.find(lead);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t end = output.find('\n', start);
  if (end == std::string::npos) return std::nullopt;
  const std::string line = output.substr(start + lead.size(), end - start - lead.size());
  const std::size_t px = line.find(" px");
  if (px == std::string::npos || !IsFixedDecimal(line.substr(0, px), 2)) return std::nullopt;
  TGrainLine grain{std::stod(line.substr(0, px)), std::nullopt};
  const std::string rest = line.substr(px + 3);
  if (rest.empty()) return grain;
  const std::string open = " (", close = " µm)";
  if (rest.size() <= open.size() + close.size() || rest.compare(0, open.size(), open) != 0 ||
      rest.compare(rest.size() - close.size(), close.size(), close) != 0) {
    return std::nullopt;
  }
  const std::string micrometres = rest.substr(open.size(), rest.size() - open.size() - close.size());
  if (!IsFixedDecimal(micrometres, 1)) return std::nullopt;
  grain.micrometres = std::stod(micrometres);
  return grain;
}

// The micrometres agree with the pixels at `pixelsPerMetre`, within the
// rounding of both printed numbers; none without a resolution.
void ExpectGrainLength(const std::string& output, const std::string& direction, std::int32_t pixelsPerMetre) {
  SCOPED_TRACE(direction);
  const std::optional<TGrainLine> grain = GrainLine(output, direction);
  ASSERT_TRUE(grain) << "no grain length reached in:\n" << output;
  if (pixelsPerMetre == 0) {
    EXPECT_FALSE(grain->micrometres) << output;
    return;
  }
  ASSERT_TRUE(grain->micrometres) << "no micrometres in:\n" << output;
  const double micrometresPerPixel = 1e6 / pixelsPerMetre;
  EXPECT_NEAR(*grain->micrometres, grain->pixels * micrometresPerPixel, 0.05 + 0.005 * micrometresPerPixel + 1e-9)
      << output;
}

// What reaches the user of the file `name`: its bits per sample in the table,
// and its resolution in the grain lengths of a single run.
void ExpectDescription(const TTempFolder& folder, const std::string& name, int bits, bool statesResolution) {
  EXPECT_EQ(TableBits(folder, name), std::to_string(bits));
  const TCliRun run = RunCliWith({"--lags", "40", "--", name}, folder.Path());
  EXPECT_EQ(run.exitStatus, kExitMeasured) << run.standardOutput;
  ExpectGrainLength(run.standardOutput, "Vert", statesResolution ? kPixelsPerMetreY : 0);
  ExpectGrainLength(run.standardOutput, "Hori", statesResolution ? kPixelsPerMetreX : 0);
}

TEST(Formats, EveryFormOfOnePictureGivesTheBitmapsResultFileAndItsDescription) {
  TTempFolder folder;
  const Samples picture = Picture();
  const TCliRun reference = Measure(folder, "reference.bmp", EncodeBitmap(BitmapOf(picture)));
  ASSERT_EQ(reference.exitStatus, kExitMeasured);
  const std::string expected = ReadResultFile(folder.Path());
  ASSERT_EQ(ResultLineCount(expected), 23);

  auto bitmap = [](std::function<void(TBitmapRecipe&)> change) {
    return [change](const Samples& p) { return EncodeBitmap(BitmapOf(p, change)); };
  };
  const TForm forms[] = {
      {"bmp", bitmap({})},
      {"bmp top-down", bitmap([](TBitmapRecipe& r) { r.topDown = true; })},
      {"bmp RLE8", bitmap([](TBitmapRecipe& r) { r.compression = 1; })},
      {"bmp 24-bit", bitmap([](TBitmapRecipe& r) { r.bitsPerPixel = 24; })},
      {"bmp 32-bit", bitmap([](TBitmapRecipe& r) { r.bitsPerPixel = 32; })},
      {"bmp 32-bit bit fields", bitmap([](TBitmapRecipe& r) {
         r.bitsPerPixel = 32;
         r.compression = 3;
         r.redMask = 0x0000FF00u;
         r.greenMask = 0x00FF0000u;
         r.blueMask = 0xFF000000u;
       })},
      {"bmp 32-bit bit fields, opaque alpha", bitmap([](TBitmapRecipe& r) {
         r.bitsPerPixel = 32;
         r.compression = 3;
         r.infoHeaderSize = 124;
         r.alphaMask = 0xFF000000u;
       })},
      {"png gray", [](const Samples& p) { return Png(p, TPngColour::Gray, 8); }},
      {"png gray interlaced", [](const Samples& p) { return Png(p, TPngColour::Gray, 8, true); }},
      {"png palette", [](const Samples& p) { return Png(p, TPngColour::Palette, 8); }},
      {"png rgb", [](const Samples& p) { return Png(p, TPngColour::Rgb, 8); }},
      {"png gray opaque alpha", [](const Samples& p) { return Png(p, TPngColour::GrayAlpha, 8); }},
      {"tiff strips", [](const Samples& p) { return Tiff(p, 8, [](TTiffRecipe& r) { r.rowsPerStrip = 7; }); }},
      {"tiff LZW big-endian", [](const Samples& p) {
         return Tiff(p, 8, [](TTiffRecipe& r) {
           r.compression = 5;
           r.bigEndian = true;
         });
       }},
      {"tiff deflate tiles", [](const Samples& p) {
         return Tiff(p, 8, [](TTiffRecipe& r) {
           r.compression = 8;
           r.tileWidth = r.tileLength = 16;
         });
       }},
      {"tiff rgb", [](const Samples& p) {
         return Tiff(p, 8, [&](TTiffRecipe& r) {
           r.samples.clear();
           for (std::uint16_t v : p) r.samples.insert(r.samples.end(), {v, v, v});
           r.samplesPerPixel = 3;
           r.photometric = 2;
         });
       }},
      {"tiff palette of levels x 256", [](const Samples& p) {
         return Tiff(p, 8, [](TTiffRecipe& r) {
           r.photometric = 3;
           r.colorMap.clear();
           for (std::uint16_t level = 0; level < 256; ++level) {
             const auto shifted = static_cast<std::uint16_t>(level * 256);
             r.colorMap.push_back({shifted, shifted, shifted});
           }
         });
       }},
      {"pgm binary", [](const Samples& p) { return Pnm(p, 5, 255); }, false},
      {"pgm plain", [](const Samples& p) { return Pnm(p, 2, 255); }, false},
      {"ppm binary", [](const Samples& p) { return Pnm(p, 6, 255); }, false},
      {"ppm plain", [](const Samples& p) { return Pnm(p, 3, 255); }, false},
  };
  for (const TForm& form : forms) {
    SCOPED_TRACE(form.name);
    const TCliRun run = Measure(folder, "picture", form.encode(picture));
    EXPECT_EQ(run.exitStatus, kExitMeasured) << run.standardOutput;
    EXPECT_EQ(run.standardOutput, reference.standardOutput);
    EXPECT_EQ(ReadResultFile(folder.Path()), expected);
    ExpectDescription(folder, "picture", 8, form.statesResolution);
  }
}

// The TIFF's MinIsWhite stores max - v for the same picture: the statistics
// cannot tell.
TEST(Formats, MinIsWhiteGivesTheSameFileAsMinIsBlack) {
  TTempFolder folder;
  Samples inverted = Picture();
  for (auto& v : inverted) v = static_cast<std::uint16_t>(255 - v);
  Measure(folder, "black.tif", Tiff(Picture(), 8));
  const std::string black = ReadResultFile(folder.Path());
  Measure(folder, "white.tif", Tiff(inverted, 8, [](TTiffRecipe& r) { r.photometric = 0; }));
  EXPECT_EQ(ReadResultFile(folder.Path()), black);
  EXPECT_EQ(ResultLineCount(black), 23);
}

std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(file.substr(start, end - start));
  }
  return lines;
}

std::string Field(const std::string& line, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = line.find(',', start) + 1;
  return line.substr(start, line.find(',', start) - start);
}

// 257 v spans 0..65535 as v spans 0..255: the same ratios, and each deviation
// the correctly rounded value of 257 times the exact deviation of v.
TEST(Formats, SixteenBitFormsOfTheScaledPictureGiveCorrectlyRoundedDeviations) {
  TTempFolder folder;
  const Samples picture = Picture();
  Measure(folder, "reference.bmp", EncodeBitmap(BitmapOf(picture)));
  const std::vector<std::string> reference = Lines(ReadResultFile(folder.Path()));
  ASSERT_EQ(reference.size(), 23u);

  const TForm forms[] = {
      {"png 16-bit", [](const Samples& p) { return Png(p, TPngColour::Gray, 16); }},
      {"tiff 16-bit", [](const Samples& p) { return Tiff(p, 16); }},
      {"pgm 16-bit", [](const Samples& p) { return Pnm(p, 5, 65535); }, false},
  };
  for (const TForm& form : forms) {
    SCOPED_TRACE(form.name);
    const TCliRun run = Measure(folder, "scaled", form.encode(Picture(257)));
    ASSERT_EQ(run.exitStatus, kExitMeasured) << run.standardOutput;
    const std::vector<std::string> lines = Lines(ReadResultFile(folder.Path()));
    ASSERT_EQ(lines.size(), 23u);
    ExpectDescription(folder, "scaled", 16, form.statesResolution);
    EXPECT_EQ(Field(lines[0], 1), testing::CorrectlyRoundedDeviation(
                                      testing::PlainWindowSums(picture, kWidth, kHeight, 0, 0), false, 257));
    for (int lag = 1; lag <= 10; ++lag) {
      SCOPED_TRACE(lag);
      const std::string& vertical = lines[1 + lag];
      const std::string& horizontal = lines[12 + lag];
      EXPECT_EQ(Field(vertical, 1), testing::CorrectlyRoundedDeviation(
                                        testing::PlainWindowSums(picture, kWidth, kHeight, lag, 0), true, 257));
      EXPECT_EQ(Field(horizontal, 1), testing::CorrectlyRoundedDeviation(
                                          testing::PlainWindowSums(picture, kWidth, kHeight, 0, lag), true, 257));
      EXPECT_EQ(Field(vertical, 2), Field(reference[1 + lag], 2));
      EXPECT_EQ(Field(horizontal, 2), Field(reference[12 + lag], 2));
    }
  }
}

// Past 2000 pixels a side the run streams the bitmap and forms the
// statistics on the exact integer route; while the plain transcription's
// double sums and extended S1^2 are still exact, both print the same digits.
TEST(Formats, ImagePastTwoThousandPixelsAgreesWithThePlainTranscription) {
  TTempFolder folder;
  const TBitmapRecipe large = NoisyBitmap(2600, 2300, 31);
  const TCliRun run = Measure(folder, "large.bmp", EncodeBitmap(large));
  ASSERT_EQ(run.exitStatus, kExitMeasured) << run.standardOutput;
  const TLiteralNoise literal =
      LiteralMeasureNoise(Samples(large.pixels.begin(), large.pixels.end()), large.width, large.height);
  EXPECT_EQ(ReadResultFile(folder.Path()), literal.file);
}

}  // namespace
}  // namespace mottlex::robustness
