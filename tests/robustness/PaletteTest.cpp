// 8-bit bitmaps with every kind of palette, through mottlex-cli: each is
// measured as it is displayed, exactly as the same picture written as a PNG
// (the same printed lines and the same result file), unless the picture
// uses a colour entry: then the indices are measured, as a PNG of the
// indices, and the log says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <numeric>
#include <random>

#include "BitmapWriter.h"
#include "CliProcess.h"
#include "PngWriter.h"
#include "RunExpectations.h"
#include "TempFolder.h"

namespace mottlex::robustness {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Samples = std::vector<std::uint8_t>;
using TPalette = std::vector<std::array<std::uint8_t, 3>>;
using testing::TTempFolder;

// Compared as one whole log line, so this text has to match the program's message byte for byte.
const std::string kPaletteIndicesNote = "パレットがグレーではありません。パレットのインデックスを測定します。";

// Top row first: blotches and grain on every third level, 0 to 252.
Samples Picture(std::int32_t width, std::int32_t height) {
  // Seeded from the size, so a given size yields the same picture on each call: 53 x 41 seeds with
  // 412. The standard fixes the numbers mt19937 produces, and a plain remainder is taken instead
  // of a library distribution, so the samples do not vary between standard libraries.
  std::mt19937 random(static_cast<std::uint32_t>(width * 7 + height));
  Samples samples(static_cast<std::size_t>(width) * height);
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      // Gives 0, 12 or 24. With noise of at most 60 the largest sample is 3 * (24 + 60) = 252, so
      // the cast to a byte loses nothing and each level is a multiple of three.
      const unsigned blotch = ((r / 5 + c / 7) % 3) * 12;
      samples[static_cast<std::size_t>(r) * width + c] = static_cast<std::uint8_t>(3 * (blotch + random() % 61));
    }
  }
  return samples;
}

// The picture's pixels as indices into `palette`, each pixel the first gray
// entry of its level.
Samples IndicesOf(const Samples& picture, const TPalette& palette) {
  // Maps a gray level to its palette index. The index is held in a byte, so a palette may have at
  // most 256 entries.
  std::map<std::uint8_t, std::uint8_t> indexOf;
  // Runs from the last entry down, so that where a level occurs twice the lower index is written
  // last and stays.
  for (std::size_t i = palette.size(); i-- > 0;) {
    const auto& [red, green, blue] = palette[i];
    if (red == green && green == blue) indexOf[red] = static_cast<std::uint8_t>(i);
  }
  Samples indices;
  // at() throws for a level without a gray entry, where operator[] would quietly store index 0 and
  // change the picture.
  for (const std::uint8_t level : picture) indices.push_back(indexOf.at(level));
  return indices;
}

// One entry for each level, in the order given, duplicates included: the position in `levels`
// becomes the palette index.
TPalette Grays(const std::vector<std::uint8_t>& levels) {
  TPalette palette;
  for (const std::uint8_t level : levels) palette.push_back({level, level, level});
  return palette;
}

// The levels the picture uses, in order: the palette ImageMagick writes for it.
TPalette CompactPalette(const Samples& picture) {
  std::vector<std::uint8_t> levels(picture.begin(), picture.end());
  // Sorting has to come first, because unique() only drops equal neighbours.
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return Grays(levels);
}

TPalette InvertedPalette() {
  std::vector<std::uint8_t> levels(256);
  // Level 252, for example, is found at entry 3, so measuring the raw indices would see dark and
  // bright exchanged.
  for (int i = 0; i < 256; ++i) levels[i] = static_cast<std::uint8_t>(255 - i);
  return Grays(levels);
}

TPalette ShuffledPalette() {
  std::vector<std::uint8_t> levels(256);
  std::iota(levels.begin(), levels.end(), std::uint8_t{0});
  // The order std::shuffle produces may differ between standard libraries, but it is a
  // permutation, so each of the 256 levels keeps exactly one entry for IndicesOf to find.
  std::shuffle(levels.begin(), levels.end(), std::mt19937(5));
  return Grays(levels);
}

// The picture's levels 0, 3, ... 252 in the even entries up to 168, colours
// in all the others.
TPalette MixedPalette() {
  TPalette palette;
  for (int i = 0; i < 256; ++i) {
    // Entry 10 is gray 15 and entry 11 is the colour {15, 244, 15}; past 168 the level is the
    // index itself, so entry 170 is {170, 85, 170}. Red and green do not coincide in any of the
    // colour entries, so none of them is gray by accident.
    const auto level = static_cast<std::uint8_t>(i <= 168 ? 3 * (i / 2) : i);
    const bool gray = i % 2 == 0 && i <= 168;
    palette.push_back(gray ? std::array{level, level, level} : std::array{level, std::uint8_t(255 - i), level});
  }
  return palette;
}

// One case of a test table. `palette` has no default and must be set, as calling an empty
// std::function throws; it receives the samples so that a palette can be made to fit them. The
// default width of 53 is not a multiple of four, so uncompressed bitmap rows end in padding bytes.
struct TBitmapForm {
  const char* name;
  std::int32_t width = 53;
  std::int32_t height = 41;
  std::function<TPalette(const Samples&)> palette;
  std::function<void(TBitmapRecipe&)> change = [](TBitmapRecipe&) {};
};

// The bitmap of `indices` (top row first) with `palette`.
Bytes Bitmap(const Samples& indices, const TBitmapForm& form, const TPalette& palette) {
  TBitmapRecipe recipe = GrayBitmap(form.width, form.height, [&](std::int32_t r, std::int32_t c) {
    // The recipe asks for line r counted from the bottom: with 41 lines, r = 0 reads row 40 of
    // `indices`.
    return indices[static_cast<std::size_t>(form.height - 1 - r) * form.width + c];  // bottom line first
  });
  recipe.palette = palette;
  // The entry count follows the palette's size, so a compact palette of 85 levels gives 85; an
  // empty palette gives 1, not 0.
  recipe.paletteEntries = static_cast<std::uint32_t>(std::max<std::size_t>(palette.size(), 1));
  // Applied last, so a form can override whatever was set above.
  form.change(recipe);
  return EncodeBitmap(recipe);
}

// Needs no flip, unlike Bitmap: the PNG recipe and the samples both start at the top row.
Bytes Png(const Samples& picture, std::int32_t width, std::int32_t height) {
  return EncodePng(GrayPng(width, height, TPngColour::Gray, 8, [&](std::int32_t r, std::int32_t c) {
    return picture[static_cast<std::size_t>(r) * width + c];
  }));
}

// Holds the result file's text, not its path, because the next Measure in the same folder removes
// the file.
struct TMeasured {
  TCliRun run;
  std::string resultFile;
};

TMeasured Measure(const TTempFolder& folder, const std::string& name, const Bytes& bytes) {
  testing::WriteAllBytes(folder / name, bytes);
  // Otherwise a run that wrote no result would be credited with the file of the run before it, and
  // the comparison would pass. Removing a file that does not exist is no error.
  std::filesystem::remove(folder / "resultSD.csv");
  TMeasured measured{RunCli(name, folder.Path()), ""};
  // Read only after the run above has finished, since the run is what writes the file.
  measured.resultFile = ReadResultFile(folder.Path());
  return measured;
}

// Works backwards from the displayed picture: each level is looked up in the form's palette to get
// the index to store, so resolving the palette must lead back to the PNG's samples.
TEST(Palettes, GrayPalettesAreMeasuredAsTheSamePictureAsPng) {
  const TBitmapForm forms[] = {
      {.name = "identity", .palette = [](const Samples&) { return TPalette{}; }},
      {.name = "compact gray, entries 0, 3, 6, ...", .palette = CompactPalette},
      {.name = "inverted", .palette = [](const Samples&) { return InvertedPalette(); }},
      {.name = "shuffled", .palette = [](const Samples&) { return ShuffledPalette(); }},
      {.name = "colour entries the picture does not use", .palette = [](const Samples&) { return MixedPalette(); }},
      {.name = "compact, old core header", .palette = CompactPalette,
       .change = [](TBitmapRecipe& r) { r.infoHeaderSize = 12; }},
      {.name = "compact, 124-byte header, top-down", .palette = CompactPalette,
       .change = [](TBitmapRecipe& r) {
         r.infoHeaderSize = 124;
         r.topDown = true;
       }},
      {.name = "compact, RLE8", .palette = CompactPalette, .change = [](TBitmapRecipe& r) { r.compression = 1; }},
      {.name = "inverted, RLE8", .palette = [](const Samples&) { return InvertedPalette(); },
       .change = [](TBitmapRecipe& r) { r.compression = 1; }},
      {.name = "colour entries unused, RLE8", .palette = [](const Samples&) { return MixedPalette(); },
       .change = [](TBitmapRecipe& r) { r.compression = 1; }},
      {.name = "compact, wider than the store", .width = 2003, .height = 12, .palette = CompactPalette},
      {.name = "colour entries unused, wider than the store", .width = 2003, .height = 12,
       .palette = [](const Samples&) { return MixedPalette(); }},
  };
  TTempFolder folder;
  for (const TBitmapForm& form : forms) {
    SCOPED_TRACE(form.name);
    const Samples picture = Picture(form.width, form.height);
    const TPalette palette = form.palette(picture);
    // An empty palette stands for index equals level, so the samples are stored as they are;
    // IndicesOf would throw at the first pixel.
    const Samples indices = palette.empty() ? picture : IndicesOf(picture, palette);
    const TMeasured png = Measure(folder, "picture.png", Png(picture, form.width, form.height));
    // Ends the test when the reference itself fails, as equal failures would otherwise look like
    // agreement.
    ASSERT_EQ(png.run.exitStatus, kExitMeasured);
    const TMeasured bitmap = Measure(folder, "picture.bmp", Bitmap(indices, form, palette));
    EXPECT_EQ(bitmap.run.exitStatus, kExitMeasured);
    // The whole output is compared, so the note about indices must not appear, not even for a
    // palette whose colour entries go unused.
    EXPECT_EQ(bitmap.run.standardOutput, png.run.standardOutput);
    EXPECT_EQ(bitmap.resultFile, png.resultFile);
  }
}

// A colour entry in use: the indices, as a PNG of them, with the note.
TEST(Palettes, ColourEntriesInUseLeaveTheIndicesMeasuredAndSaySo) {
  const TBitmapForm forms[] = {
      {.name = "mixed palette", .palette = [](const Samples&) { return MixedPalette(); }},
      {.name = "mixed palette, RLE8", .palette = [](const Samples&) { return MixedPalette(); },
       .change = [](TBitmapRecipe& r) { r.compression = 1; }},
      {.name = "mixed palette, wider than the store", .width = 2003, .height = 12,
       .palette = [](const Samples&) { return MixedPalette(); }},
      {.name = "one colour entry", .palette = [](const Samples&) {
         // Only sets the size to 256 entries; the loop below turns them into the identity ramp, in
         // which entry 97 is then the one colour.
         TPalette palette = Grays(std::vector<std::uint8_t>(256, 0));
         for (int i = 0; i < 256; ++i) palette[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
         palette[97] = {90, 100, 110};
         return palette;
       }},
  };
  TTempFolder folder;
  for (const TBitmapForm& form : forms) {
    SCOPED_TRACE(form.name);
    // Here the samples serve directly as indices, not as levels. They are multiples of three, so
    // 97 cannot occur until the next line puts it in, and the form with one colour entry depends
    // on that line to have its colour in use.
    Samples indices = Picture(form.width, form.height);
    for (std::size_t i = 0; i < indices.size(); i += 5) indices[i] = 97;  // an odd entry: colour in both palettes
    const TMeasured png = Measure(folder, "indices.png", Png(indices, form.width, form.height));
    const TMeasured bitmap = Measure(folder, "picture.bmp", Bitmap(indices, form, form.palette(indices)));
    EXPECT_EQ(bitmap.run.exitStatus, kExitMeasured);
    std::vector<std::string> log = png.run.LogLines();
    // The note is expected as the second log line, directly after the first one, with the rest of
    // the PNG's log unchanged.
    log.insert(log.begin() + 1, kPaletteIndicesNote);
    EXPECT_EQ(bitmap.run.LogLines(), log);
    // Lines and fields are compared separately because the extra note makes the two outputs differ
    // as a whole.
    EXPECT_EQ(bitmap.run.Fields(), png.run.Fields());
    EXPECT_EQ(bitmap.resultFile, png.resultFile);
  }
}

}  // namespace
}  // namespace mottlex::robustness
