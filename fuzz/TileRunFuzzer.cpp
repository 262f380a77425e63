// Fuzz target: the whole run with tiles asked for, on arbitrary bytes of any
// format, through a file as a user gives it. The tile size comes from the
// input's last byte (pixels, or millimetres now and then). Every run must
// end in one of its ways out; a tile size the image cannot hold is refused
// with the message TileGridOf names and the earlier result file kept; a
// measured image has exactly the tiles its size makes, each with the sums
// of its own pixels, read again and summed one by one here.
#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "decode/ImageDecoder.h"
#include "Exceptions.h"
#include "FuzzScratch.h"
#include "image/ImageRegion.h"
#include "run/AnalysisRun.h"
#include "RunMessages.h"

namespace fz = mottlex::fuzz;
using fz::Require;

namespace {

constexpr char kEarlierResult[] = "earlier result\r\n";
// Larger images are left to the row targets: the reference reading here is
// one sample at a time.
constexpr std::int64_t kPixelsChecked = std::int64_t{1} << 20;

// The stores of the run and of the reference reading.
mottlex::TGrayImage runStore;
mottlex::TGrayImage referenceStore;

struct TLogReporter : mottlex::TRunReporter {
  std::vector<std::string> log;
  void AddLogLine(const std::string& text) override { log.push_back(text); }
  void SetRunCaption(const std::string&) override {}
  void ShowImageSize(std::int32_t, std::int32_t) override {}
  void ShowResult(mottlex::TResultSlot, const std::string&) override {}
};

mottlex::TTileSize TileSizeOf(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t last = size > 0 ? data[size - 1] : 0;
  if (last >= 224) return {mottlex::TTileUnit::Millimetres, 0.05 * (last - 223)};
  if (last >= 208) return {};  // the default
  return {mottlex::TTileUnit::Pixels, 2.0 + last % 40};
}

// The picture as displayed, top row first and left to right, read again from
// the file; empty when it cannot be read whole (the run then cannot have
// measured it).
struct TPicture {
  mottlex::TImageInfo info;
  std::vector<std::uint16_t> samples;
};

TPicture ReadPicture() {
  TPicture picture;
  mottlex::TLoadResult load = mottlex::LoadGrayImage(fz::kInputName, referenceStore);
  if (load.outcome != mottlex::TLoadOutcome::Loaded) return picture;
  std::unique_ptr<mottlex::TRowReader> rows =
      load.rows ? std::move(load.rows) : mottlex::StoreRows(referenceStore, load.info);
  picture.info = rows->Info();
  const std::int64_t width = picture.info.width, height = picture.info.height;
  if (width * height > kPixelsChecked) return {};
  picture.samples.resize(static_cast<std::size_t>(width * height));
  for (std::int64_t k = 0; k < height; ++k) {
    const std::int64_t row = picture.info.bottomUp ? height - 1 - k : k;
    std::uint16_t* const samples = picture.samples.data() + row * width;
    if (rows->ReadRow(samples)) return {};
    if (picture.info.mirrored) std::reverse(samples, samples + width);
  }
  return picture;
}

// The tile at (x, y) summed one sample and one pair at a time.
mottlex::TTileSums PlainTileSums(const TPicture& picture, std::int32_t x, std::int32_t y, std::int32_t w,
                                 std::int32_t h) {
  const std::int64_t width = picture.info.width;
  auto at = [&](std::int64_t r, std::int64_t c) { return std::int64_t{picture.samples[r * width + c]}; };
  mottlex::TTileSums sums;
  for (std::int64_t r = y; r < y + h; ++r) {
    for (std::int64_t c = x; c < x + w; ++c) {
      sums.sum += at(r, c);
      sums.squares += static_cast<std::uint64_t>(at(r, c) * at(r, c));
      if (r + 1 < y + h) {
        const std::int64_t d = at(r, c) - at(r + 1, c);
        sums.verticalSum += d;
        sums.verticalSquares += static_cast<std::uint64_t>(d * d);
      }
      if (c + 1 < x + w) {
        const std::int64_t d = at(r, c) - at(r, c + 1);
        sums.horizontalSum += d;
        sums.horizontalSquares += static_cast<std::uint64_t>(d * d);
      }
    }
  }
  return sums;
}

void RequireTilesOfEachPixel(const mottlex::TNoiseProfile& profile, const mottlex::TTileSize& size) {
  const TPicture picture = ReadPicture();
  if (picture.samples.empty()) return;
  const auto grid = mottlex::TileGridOf(size, picture.info);
  Require(std::holds_alternative<mottlex::TTileGrid>(grid), "a measured image's tile size fits it");
  Require(profile.tiles != nullptr, "a measured image with tiles asked for has its tile map");
  const mottlex::TTileMap& map = *profile.tiles;
  const mottlex::TTileGrid& expected = std::get<mottlex::TTileGrid>(grid);
  Require(map.grid.columns == expected.columns && map.grid.rows == expected.rows &&
              map.grid.tileWidth == expected.tileWidth && map.grid.tileHeight == expected.tileHeight,
          "the tile map has the tiles its size makes");
  Require(static_cast<std::int64_t>(map.tiles.size()) == expected.Tiles(), "one entry per tile");
  for (std::int64_t i = 0; i < expected.Tiles(); ++i) {
    Require(map.tiles[static_cast<std::size_t>(i)] ==
                PlainTileSums(picture, map.X(i), map.Y(i), expected.tileWidth, expected.tileHeight),
            "every tile holds the sums of its own pixels");
  }
  const mottlex::TTileSummary summary = mottlex::TileSummaryOf(map);
  Require(summary.tiles == expected.Tiles(), "the summary counts every tile");
  Require(std::stod(summary.lowestDeviation) <= std::stod(summary.highestDeviation), "lowest SD <= highest");
}

bool IsTileRefusal(const std::string& text) {
  for (const mottlex::TLoadOutcome outcome :
       {mottlex::TLoadOutcome::TileLargerThanImage, mottlex::TLoadOutcome::TileWithoutResolution,
        mottlex::TLoadOutcome::TileTooSmall, mottlex::TLoadOutcome::TooManyTiles}) {
    if (mottlex::ReportOf(outcome).message == text) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::WriteScratchFile(fz::kInputName, data, size);
  fz::WriteScratchFile(fz::kResultName, kEarlierResult, sizeof kEarlierResult - 1);
  const mottlex::TTileSize tiles = TileSizeOf(data, size);
  TLogReporter reporter;
  mottlex::TNoiseProfile profile;
  mottlex::TRunOptions options;
  options.store = &runStore;
  options.profile = &profile;
  options.profileLags = mottlex::kResultLags;
  options.tiles = tiles;
  mottlex::TRunResult result;
  try {
    result = mottlex::RunAnalysis(fz::kInputName, reporter, options);
  } catch (const mottlex::EInvalidOp&) {
    Require(!profile.tiles, "a run ended by the invalid-operation error keeps no tile map");
    return 0;
  }
  Require(!reporter.log.empty() && reporter.log.front() == "I am working...", "every run starts its log");
  const std::string& last = reporter.log.back();
  if (result.end != mottlex::TRunEnd::Failed) {
    Require(last == "Success!!" || last == "This image has no noise.", "a run that did not fail measured");
    RequireTilesOfEachPixel(profile, tiles);
    return 0;
  }
  if (IsTileRefusal(last)) {
    Require(fz::ReadResult() == kEarlierResult, "a refused tile size keeps the earlier result file");
    const TPicture picture = ReadPicture();
    if (!picture.samples.empty()) {
      const auto grid = mottlex::TileGridOf(tiles, picture.info);
      Require(std::holds_alternative<mottlex::TLoadOutcome>(grid) &&
                  mottlex::ReportOf(std::get<mottlex::TLoadOutcome>(grid)).message == last,
              "a tile size is refused with the reason TileGridOf names");
    }
  }
  return 0;
}
