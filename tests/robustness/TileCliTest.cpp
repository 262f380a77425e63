// Tiles through mottlex-cli: the tile table (format, places, the figures of
// each tile cut out as its own file and measured by the tool), the summary
// after the fields, --region with tiles, table mode's columns, and every
// refusal of a tile size.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "BitmapWriter.h"
#include "CliProcess.h"
#include "ExactStatistics.h"
#include "PngWriter.h"
#include "PnmWriter.h"
#include "RunExpectations.h"
#include "TempFolder.h"

namespace mottlex::robustness {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::TTempFolder;

constexpr int kExitUsage = 2;
const std::string kTileHeader = "row,col,x,y,width,height,count,mean,sd,ratio1_v,ratio1_h";

// A picture as displayed, top row first.
struct TPicture {
  int width;
  int height;
  std::vector<std::uint16_t> samples;
  std::uint16_t At(int r, int c) const { return samples[r * width + c]; }
  TPicture Cut(int x, int y, int w, int h) const {
    TPicture cut{w, h, {}};
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) cut.samples.push_back(At(y + r, x + c));
    }
    return cut;
  }
};

TPicture NoisyPicture(int width, int height, unsigned maxValue, unsigned seed) {
  std::mt19937 random(seed);
  TPicture picture{width, height, {}};
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const unsigned blotch = ((r / 6 + c / 4) % 3) * (maxValue / 5);
      picture.samples.push_back(static_cast<std::uint16_t>(blotch + random() % (maxValue / 2)));
    }
  }
  return picture;
}

Bytes Pgm(const TPicture& picture, std::uint32_t maxval) {
  TPnmRecipe recipe;
  recipe.width = picture.width;
  recipe.height = picture.height;
  recipe.maxval = maxval;
  recipe.samples = picture.samples;
  return EncodePnm(recipe);
}

Bytes BottomUpBitmap(const TPicture& picture) {
  return EncodeBitmap(GrayBitmap(picture.width, picture.height, [&](std::int32_t r, std::int32_t c) {
    return static_cast<std::uint8_t>(picture.At(picture.height - 1 - r, c));
  }));
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string ReadText(const fs::path& path) {
  const std::vector<unsigned char> bytes = testing::ReadAllBytes(path);
  return {bytes.begin(), bytes.end()};
}

// The table's lines (LF-ended, the header first) as fields.
std::vector<std::vector<std::string>> TableRows(const fs::path& path) {
  const std::string text = ReadText(path);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_TRUE(!text.empty() && text.back() == '\n');
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : Split(text.substr(0, text.size() - 1), '\n')) rows.push_back(Split(line, ','));
  return rows;
}

// The lines printed after the six fields.
std::vector<std::string> LinesAfterFields(const TCliRun& run) {
  std::vector<std::string> lines = Split(run.standardOutput, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  const auto last = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& line) { return line.rfind("Stdev - Vert2: ", 0) == 0; });
  return last == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(last + 1, lines.end());
}

// Every tile as a file of its own, measured by the tool: its count and SD
// are the first line of that run's result file. The table prints from exact
// sums, the plain run from a double: they may part only at an exact tie.
TEST(TileCli, EveryTileIsWhatTheToolMeasuresOnItsOwnRectangle) {
  TTempFolder folder;
  const TPicture picture = NoisyPicture(61, 47, 65535, 4);
  ASSERT_TRUE(WriteBytes(folder / "scan.pgm", Pgm(picture, 65535)));
  const TCliRun run = RunCliWith({"--tiles", "14px", "--tile-table", "tiles.csv", "scan.pgm"}, folder.Path());
  ASSERT_EQ(run.exitStatus, kExitMeasured) << run.standardError;
  const auto rows = TableRows(folder / "tiles.csv");
  ASSERT_EQ(rows.size(), 1u + 4 * 3);
  EXPECT_EQ(rows[0], Split(kTileHeader, ','));
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const std::vector<std::string>& row = rows[k];
    SCOPED_TRACE(row[0] + "," + row[1]);
    ASSERT_EQ(row.size(), 11u);
    const int x = std::stoi(row[2]), y = std::stoi(row[3]);
    EXPECT_EQ(std::stoi(row[0]), y / 14);
    EXPECT_EQ(std::stoi(row[1]), x / 14);
    EXPECT_EQ(row[4] + "x" + row[5], "14x14");
    const TPicture tile = picture.Cut(x, y, 14, 14);
    TTempFolder alone;
    ASSERT_TRUE(WriteBytes(alone / "tile.pgm", Pgm(tile, 65535)));
    ASSERT_EQ(RunCliWith({"tile.pgm"}, alone.Path()).exitStatus, kExitMeasured);
    const std::string result = ReadResultFile(alone.Path());
    const std::vector<std::string> first = Split(result.substr(0, result.find('\r')), ',');
    EXPECT_EQ(row[6], first.at(3));
    const TWindowSums samples = testing::PlainWindowSums(tile.samples, 14, 14, 0, 0);
    const TExactSum n = samples.count;
    if (row[8] != first.at(1)) {
      EXPECT_TRUE(testing::IsFiveDecimalTie(n * samples.sumOfSquares - samples.sum * samples.sum, n * (n - 1)));
    }
    EXPECT_NEAR(std::stod(row[7]), static_cast<double>(samples.sum) / 196, 5.01e-6);
    for (const int field : {7, 8, 9, 10}) EXPECT_EQ(Split(row[field], '.').at(1).size(), 5u) << row[field];
  }
}

// --region with tiles: tiles from the region's corner, placed in the whole
// image's pixels, the numbers of the cropped file's tiles; the log names the
// region. A bottom-up bitmap, so that the rows arrive last first.
TEST(TileCli, ARegionIsTiledAsTheCroppedFileAndPlacedInTheImage) {
  TTempFolder whole, crop;
  const TPicture picture = NoisyPicture(80, 64, 255, 6);
  ASSERT_TRUE(WriteBytes(whole / "scan.bmp", BottomUpBitmap(picture)));
  ASSERT_TRUE(WriteBytes(crop / "scan.bmp", BottomUpBitmap(picture.Cut(9, 5, 50, 41))));
  const TCliRun region =
      RunCliWith({"--region", "9,5,50,41", "--tiles", "12", "--tile-table", "t.csv", "scan.bmp"}, whole.Path());
  const TCliRun cropped = RunCliWith({"--tiles", "12", "--tile-table", "t.csv", "scan.bmp"}, crop.Path());
  ASSERT_EQ(region.exitStatus, kExitMeasured) << region.standardError;
  ASSERT_EQ(cropped.exitStatus, kExitMeasured);
  EXPECT_EQ(region.LogLines(), LogOf({"Region: 9,5,50,41", "", Message::kSuccess}));
  const auto regionRows = TableRows(whole / "t.csv");
  const auto cropRows = TableRows(crop / "t.csv");
  ASSERT_EQ(regionRows.size(), 1u + 4 * 3);
  ASSERT_EQ(cropRows.size(), regionRows.size());
  for (std::size_t k = 1; k < regionRows.size(); ++k) {
    std::vector<std::string> shifted = cropRows[k];
    shifted[2] = std::to_string(std::stoi(shifted[2]) + 9);
    shifted[3] = std::to_string(std::stoi(shifted[3]) + 5);
    EXPECT_EQ(regionRows[k], shifted);
  }
  // The summary names the lowest and highest tiles by the same places.
  const std::vector<std::string> regionSummary = LinesAfterFields(region);
  const std::vector<std::string> cropSummary = LinesAfterFields(cropped);
  ASSERT_EQ(regionSummary.size(), cropSummary.size());
  EXPECT_EQ(regionSummary.at(0), "Tiles: 12 (4 x 3) of 12 x 12 px");
  EXPECT_EQ(regionSummary.at(1), "Tiles left out: 8 partial (2 px at the right, 5 px at the bottom)");
  for (std::size_t k = 2; k < 5; ++k) EXPECT_EQ(regionSummary[k], cropSummary[k]);
}

// Eight 4 x 4 checkerboard tiles of known means and amplitudes: the summary
// printed after the fields, every figure known in closed form.
TEST(TileCli, PrintsTheSummaryAfterTheFields) {
  TTempFolder folder;
  TPicture picture{16, 11, std::vector<std::uint16_t>(16 * 11, 0)};
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 16; ++c) {
      const int k = (r / 4) * 4 + c / 4;
      picture.samples[r * 16 + c] = static_cast<std::uint16_t>(100 + 10 * k + ((r + c) % 2 ? 1 : -1) * (k + 1));
    }
  }
  ASSERT_TRUE(WriteBytes(folder / "tiles.pgm", Pgm(picture, 255)));
  const TCliRun run = RunCliWith({"--tiles=4", "tiles.pgm"}, folder.Path());
  ASSERT_EQ(run.exitStatus, kExitMeasured) << run.standardError;
  EXPECT_EQ(LinesAfterFields(run), (std::vector<std::string>{
                                       "Tiles: 8 (4 x 2) of 4 x 4 px",
                                       "Tiles left out: 4 partial (0 px at the right, 3 px at the bottom)",
                                       "Tile mean - mean: 135.00000",
                                       "Tile mean - SD: 24.49490",
                                       "Tile SD - RMS: 5.21536",
                                       "Tile SD - lowest: 1.03280 (row 0, col 0 at 0,0)",
                                       "Tile SD - highest: 8.26236 (row 1, col 3 at 12,4)",
                                       "Tile SD - highest / lowest: 8.00000",
                                   }));
  // The result file is the plain run's.
  TTempFolder plain;
  ASSERT_TRUE(WriteBytes(plain / "tiles.pgm", Pgm(picture, 255)));
  const TCliRun plainRun = RunCliWith({"tiles.pgm"}, plain.Path());
  EXPECT_EQ(ReadResultFile(folder.Path()), ReadResultFile(plain.Path()));
  EXPECT_EQ(run.LogLines(), plainRun.LogLines());
}

TEST(TileCli, TableModeAddsTheSummaryColumns) {
  TTempFolder folder;
  ASSERT_TRUE(WriteBytes(folder / "a.pgm", Pgm(NoisyPicture(40, 30, 255, 1), 255)));
  ASSERT_TRUE(WriteBytes(folder / "b.pgm", Pgm(NoisyPicture(20, 20, 255, 2), 255)));
  const TCliRun table = RunCliWith({"--tiles", "12", "a.pgm", "b.pgm"}, folder.Path());
  EXPECT_EQ(table.exitStatus, kExitMeasured) << table.standardError;
  const std::vector<std::string> lines = Split(table.standardOutput, '\n');
  ASSERT_GE(lines.size(), 3u);
  const std::vector<std::string> header = Split(lines[0], ',');
  ASSERT_GE(header.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(header.end() - 5, header.end()),
            (std::vector<std::string>{"tiles", "tile_sd_rms", "tile_mean_sd", "tile_sd_min", "tile_sd_max"}));
  const TCliRun single = RunCliWith({"--tiles", "12", "a.pgm"}, folder.Path());
  const std::vector<std::string> summary = LinesAfterFields(single);
  ASSERT_EQ(summary.size(), 8u);
  auto figure = [](const std::string& line) { return Split(Split(line, ':').at(1).substr(1), ' ').at(0); };
  const std::vector<std::string> a = Split(lines[1], ',');
  EXPECT_EQ(std::vector<std::string>(a.end() - 5, a.end()),
            (std::vector<std::string>{"6", figure(summary[4]), figure(summary[3]), figure(summary[5]),
                                      figure(summary[6])}));
  const std::vector<std::string> b = Split(lines[2], ',');
  EXPECT_EQ(b.at(0), "b.pgm");
  EXPECT_EQ(b.at(1), "measured");
  EXPECT_EQ(b.back(), b.at(b.size() - 2));  // one tile: its SD is both the lowest and the highest
  EXPECT_EQ(b.at(b.size() - 3), "");        // and the SD of one mean has no value
}

TEST(TileCli, RefusesTileSizesThatMakeNoTiles) {
  TTempFolder folder;
  ASSERT_TRUE(WriteBytes(folder / "scan.pgm", Pgm(NoisyPicture(40, 30, 255, 3), 255)));
  testing::WriteAllText(folder / "resultSD.csv", kEarlierResult);
  // Known from the option alone.
  const struct {
    const char* value;
    const char* message;
  } usage[] = {
      {"0", "--tiles: a tile size of zero holds no pixels"},
      {"-64", "--tiles: a tile size cannot be negative"},
      {"1px", "--tiles: a tile must be at least 2 pixels a side"},
      {"64 px", "--tiles: a tile size is whole pixels or millimetres, e.g. 64, 64px or 1.27mm"},
  };
  for (const auto& c : usage) {
    SCOPED_TRACE(c.value);
    const TCliRun run = RunCliWith({std::string("--tiles=") + c.value, "scan.pgm"}, folder.Path());
    EXPECT_EQ(run.exitStatus, kExitUsage);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError.substr(0, run.standardError.find('\n')), std::string("mottlex-cli: ") + c.message);
  }
  // Known once the header has been read: the run's message, the earlier
  // result file kept.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } refused[] = {
      {{"--tiles", "41", "scan.pgm"}, Message::kTileLarger},
      {{"--tiles", "1.27mm", "scan.pgm"}, Message::kTileWithoutResolution},
      {{"--region", "0,0,20,20", "--tiles", "21", "scan.pgm"}, Message::kTileLarger},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.arguments.at(1));
    const TCliRun run = RunCliWith(c.arguments, folder.Path());
    EXPECT_EQ(run.exitStatus, kExitUsage);
    EXPECT_EQ(run.LogLines().back(), c.message);
    EXPECT_EQ(run.Fields().at("Image Size X"), "40");
    EXPECT_EQ(ReadResultFile(folder.Path()), kEarlierResult);
  }
  // In a table the image's line gets the message; the other options of a
  // single run are usage errors there.
  const TCliRun table = RunCliWith({"--table", "--tiles", "41", "scan.pgm"}, folder.Path());
  EXPECT_EQ(table.exitStatus, kExitFailed);
  EXPECT_NE(table.standardOutput.find("scan.pgm," + Message::kTileLarger + ",40,30,"), std::string::npos)
      << table.standardOutput;
  const TCliRun tableMap = RunCliWith({"--table", "--tile-map", "map.png", "scan.pgm"}, folder.Path());
  EXPECT_EQ(tableMap.exitStatus, kExitUsage);
  EXPECT_NE(tableMap.standardError.find("belong to a run on one FILE"), std::string::npos);
  const TCliRun badMap = RunCliWith({"--tile-map", "map.gif", "scan.pgm"}, folder.Path());
  EXPECT_EQ(badMap.exitStatus, kExitUsage);
  EXPECT_NE(badMap.standardError.find("--tile-map writes a .png or .svg file"), std::string::npos);
}

}  // namespace
}  // namespace mottlex::robustness
