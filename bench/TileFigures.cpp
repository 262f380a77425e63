// tile-figures: what the tile map costs. A 10,000 x 10,000 16-bit gray
// image, as an uncompressed TIFF (decoding costs least, so the tiles' share
// shows most) and as a PNG:
//   * the whole run with 64-pixel tiles against the same run without them,
//     in this process, taking turns (target: at most 1.3x);
//   * the same with 30-pixel tiles (1.27 mm at 600 dpi), for reference;
//   * writing the tile table of the 64-pixel tiles (24,336 lines, every
//     figure correctly rounded from exact fractions);
//   * the peak memory of mottlex-cli with --tiles 64 against without
//     (target: at most 64 MiB), with the tile table written, and with the
//     tile map drawn (which loads Qt and keeps the display copy).
// Medians of repeated timings; files in a scratch folder (TMPDIR).
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchFixture.h"
#include "BitmapWriter.h"
#include "PngWriter.h"
#include "run/AnalysisRun.h"
#include "output/TileTable.h"
#include "TiffWriter.h"

namespace {

namespace fs = std::filesystem;
using mottlex::bench::Check;
using mottlex::bench::PeakMiB;
using mottlex::bench::TSilentReporter;

constexpr std::uint32_t kSide = 10000;

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void RunPlain(const std::string& path) {
  TSilentReporter silent;
  Check(mottlex::RunAnalysis(path, silent).end == mottlex::TRunEnd::Measured, "a plain run did not measure");
}

// As mottlex-cli --tiles SIDE runs it: the profile to the result file's lags.
mottlex::TNoiseProfile RunWithTiles(const std::string& path, int side = 64) {
  TSilentReporter silent;
  mottlex::TNoiseProfile profile;
  mottlex::TRunOptions options;
  options.profile = &profile;
  options.profileLags = mottlex::kResultLags;
  options.tiles = mottlex::TTileSize{mottlex::TTileUnit::Pixels, static_cast<double>(side)};
  Check(mottlex::RunAnalysis(path, silent, options).end == mottlex::TRunEnd::Measured, "a tiled run did not measure");
  const std::size_t perSide = kSide / side;
  Check(profile.tiles && profile.tiles->tiles.size() == perSide * perSide, "the tiled run lost its tiles");
  return profile;
}

// Scan-like 16-bit noise with a slow drift, so that tiles differ.
std::vector<std::uint16_t> ScanNoise() {
  std::mt19937 random(7);
  std::normal_distribution<double> normal(0, 400);
  std::vector<std::uint16_t> samples(std::size_t{kSide} * kSide);
  for (std::uint32_t r = 0; r < kSide; ++r) {
    for (std::uint32_t c = 0; c < kSide; ++c) {
      const double level = 28000 + 4000.0 * c / kSide + normal(random);
      samples[std::size_t{r} * kSide + c] = static_cast<std::uint16_t>(std::clamp(level, 0.0, 65535.0));
    }
  }
  return samples;
}

void WriteFiles(const fs::path& folder) {
  const pid_t child = ::fork();
  if (child == 0) {
    const std::vector<std::uint16_t> samples = ScanNoise();
    mottlex::TTiffRecipe tiff;
    tiff.width = tiff.height = kSide;
    tiff.bitsPerSample = 16;
    tiff.rowsPerStrip = 16;
    tiff.samples.assign(samples.begin(), samples.end());
    const bool tiffWritten = mottlex::WriteBytes((folder / "plain.tif").string(), mottlex::EncodeTiff(tiff));
    const mottlex::TPngRecipe png = mottlex::GrayPng(
        kSide, kSide, mottlex::TPngColour::Gray, 16,
        [&](std::int32_t r, std::int32_t c) { return samples[std::size_t(r) * kSide + c]; });
    const bool pngWritten = mottlex::WriteBytes((folder / "large.png").string(), mottlex::EncodePng(png));
    std::_Exit(tiffWritten && pngWritten ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "writing the bench files failed");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cli = fs::absolute(argc > 1 ? argv[1] : "mottlex-cli").string();
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path folder = mottlex::bench::FolderOf(mottlex::bench::MakeImageFolder());
  Check(::chdir(folder.c_str()) == 0, "cannot enter the scratch folder");

  std::printf("Tiles: writing the 10,000 x 10,000 16-bit TIFF and PNG (a minute or so)...\n");
  WriteFiles(folder);
  // Peaks first, while this process is small.
  struct TPeak {
    const char* what;
    std::vector<std::string> arguments;
  };
  const TPeak peaks[] = {
      {"mottlex-cli FILE", {"plain.tif"}},
      {"mottlex-cli --tiles 64 FILE", {"--tiles", "64", "plain.tif"}},
      {"  ... --tile-table tiles.csv", {"--tiles", "64", "--tile-table", "tiles.csv", "plain.tif"}},
      {"  ... --tile-map map.png", {"--tiles", "64", "--tile-map", "map.png", "plain.tif"}},
  };
  std::vector<double> peakMiB;
  for (const TPeak& peak : peaks) peakMiB.push_back(PeakMiB(cli, peak.arguments));

  std::printf("%-30s %12s %12s %8s\n", "tiles, whole run (median)", "without ms", "with ms", "ratio");
  struct TCase {
    const char* file;
    int side;
  };
  for (const TCase& c : {TCase{"plain.tif", 64}, TCase{"large.png", 64}, TCase{"plain.tif", 30}}) {
    const std::string file = c.file;
    RunPlain(file);
    RunWithTiles(file, c.side);
    std::vector<double> without, with;
    for (int i = 0; i < repetitions; ++i) {
      without.push_back(Milliseconds([&] { RunPlain(file); }));
      with.push_back(Milliseconds([&] { RunWithTiles(file, c.side); }));
    }
    const double ratio = Median(with) / Median(without);
    const std::string what = file + ", " + std::to_string(c.side) + " px";
    if (c.side == 64) {
      std::printf("%-30s %12.1f %12.1f %7.2fx  (target <= 1.3x: %s)\n", what.c_str(), Median(without), Median(with),
                  ratio, ratio <= 1.3 ? "met" : "MISSED");
    } else {
      std::printf("%-30s %12.1f %12.1f %7.2fx\n", what.c_str(), Median(without), Median(with), ratio);
    }
  }
  const mottlex::TNoiseProfile tiled = RunWithTiles("plain.tif");
  std::vector<double> tableMs;
  for (int i = 0; i < repetitions; ++i) {
    tableMs.push_back(Milliseconds([&] { Check(mottlex::WriteTileTable(*tiled.tiles, "tiles.csv").empty(), "tile table"); }));
  }
  std::printf("%-30s %12.1f ms for %zu tiles\n", "writing the tile table", Median(tableMs), tiled.tiles->tiles.size());
  for (std::size_t i = 0; i < std::size(peaks); ++i) {
    std::printf("%-30s %9.1f MiB peak resident memory on plain.tif%s\n", peaks[i].what, peakMiB[i],
                i == 1 ? (peakMiB[i] <= 64 ? " (target <= 64: met)" : " (target <= 64: MISSED)") : "");
  }
  fs::remove_all(folder);
  return 0;
}
