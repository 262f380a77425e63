// window-figures: what the window's parts cost on large images.
//   * A 10,000 x 10,000 16-bit PNG through Execute's run (the result file,
//     the profile to lag 64 and the display copy) against the same run
//     without the display copy and against the plain run of mottlex-cli.
//   * The picture the window draws, made from that display copy.
//   * The same for the 2000 x 2000 8-bit bitmap read through the fixed
//     matrices.
//   * Recomputing the profile of a 2000 x 2000 region of the large image, as
//     the profile window does (from the file, no result file, a store of its
//     own), at three places and from a PNG and an uncompressed TIFF, against
//     a run on a 2000 x 2000 PNG file (target: at most that).
// Medians of repeated timings, in one process; files in a scratch folder
// (TMPDIR).
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchFixture.h"
#include "BitmapWriter.h"
#include "ImagePicture.h"
#include "PngWriter.h"
#include "run/AnalysisRun.h"
#include "TiffWriter.h"

namespace {

namespace fs = std::filesystem;
using mottlex::TRunOptions;
using mottlex::bench::Check;
using mottlex::bench::InChildProcess;
using mottlex::bench::TSilentReporter;

constexpr std::int32_t kLargeSide = 10000;
constexpr std::int32_t kRegionSide = 2000;

double MedianMs(int repetitions, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Scan-like 16-bit noise, the same for every pixel (r, c) whatever the file.
std::uint16_t ScanSample(std::int32_t r, std::int32_t c) {
  std::uint32_t h = static_cast<std::uint32_t>(r) * 0x9E3779B1u ^ static_cast<std::uint32_t>(c) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<std::uint16_t>(29000 + h % 2000);
}

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  Check(!bytes.empty() && mottlex::WriteBytes(path.string(), bytes), "cannot write a bench file");
}


void WriteFiles(const fs::path& folder) {
  Write(folder / "large.png",
        mottlex::EncodePng(mottlex::GrayPng(kLargeSide, kLargeSide, mottlex::TPngColour::Gray, 16, ScanSample)));
  Write(folder / "small.png",
        mottlex::EncodePng(mottlex::GrayPng(kRegionSide, kRegionSide, mottlex::TPngColour::Gray, 16, ScanSample)));
  mottlex::TTiffRecipe tiff;
  tiff.width = tiff.height = kLargeSide;
  tiff.bitsPerSample = 16;
  tiff.rowsPerStrip = 16;
  tiff.samples.resize(std::size_t(kLargeSide) * kLargeSide);
  for (std::int32_t r = 0; r < kLargeSide; ++r) {
    for (std::int32_t c = 0; c < kLargeSide; ++c) tiff.samples[std::size_t(r) * kLargeSide + c] = ScanSample(r, c);
  }
  Write(folder / "large.tif", mottlex::EncodeTiff(tiff));
}

// The run Execute makes (with or without the display copy), or the plain
// run of mottlex-cli.
enum class TRunKind { Plain, Profile, Window };

mottlex::TNoiseProfile Run(const std::string& path, TRunKind kind) {
  TSilentReporter silent;
  mottlex::TNoiseProfile profile;
  TRunOptions options;
  if (kind != TRunKind::Plain) options.profile = &profile;
  options.displayCopy = kind == TRunKind::Window;
  Check(mottlex::RunAnalysis(path, silent, options).end == mottlex::TRunEnd::Measured, "a run did not measure");
  return profile;
}

// The profile window's recomputation of a region.
void RegionProfile(const std::string& path, const mottlex::TImageRegion& region) {
  TSilentReporter silent;
  mottlex::TNoiseProfile profile;
  TRunOptions options;
  options.region = region;
  options.resultFile.clear();
  options.profile = &profile;
  auto store = std::make_unique<mottlex::TGrayImage>();
  options.store = store.get();
  Check(mottlex::RunAnalysis(path, silent, options).end == mottlex::TRunEnd::Measured, "a region was not measured");
}

void Line(const char* what, double ms, const char* against = nullptr, double baseMs = 0, double target = 0) {
  std::printf("%-44s %9.1f ms", what, ms);
  if (against != nullptr) {
    const double ratio = ms / baseMs;
    std::printf("   %5.2fx %s", ratio, against);
    if (target > 0) std::printf("  (target <= %.1fx: %s)", target, ratio <= target ? "met" : "MISSED");
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 5;
  const fs::path folder = mottlex::bench::FolderOf(mottlex::bench::MakeImageFolder());
  Check(::chdir(folder.c_str()) == 0, "cannot enter the scratch folder");
  std::printf("Writing the 10,000 x 10,000 16-bit PNG and TIFF (a minute or so)...\n");
  InChildProcess([&] { WriteFiles(folder); }, "writing the bench files failed");
  const std::string bitmap = mottlex::bench::MakeImageFolder();  // the 2000 x 2000 8-bit bitmap

  std::printf("\nExecute in the window on a 10,000 x 10,000 16-bit PNG:\n");
  const double plainMs = MedianMs(repetitions, [] { Run("large.png", TRunKind::Plain); });
  const double profileMs = MedianMs(repetitions, [] { Run("large.png", TRunKind::Profile); });
  const double windowMs = MedianMs(repetitions, [] { Run("large.png", TRunKind::Window); });
  Line("run of mottlex-cli (no profile)", plainMs);
  Line("with the profile to lag 64", profileMs, "of mottlex-cli's run", plainMs);
  Line("with the profile and the display copy", windowMs, "of the run with the profile", profileMs);
  const mottlex::TNoiseProfile large = Run("large.png", TRunKind::Window);
  const mottlex::TDisplayCopy& copy = *large.display;
  const double pictureMs = MedianMs(repetitions, [&] { mottlex::TImagePicture picture(large.display); });
  std::printf("%-44s %d x %d (factor %d), %.1f MiB\n", "display copy", copy.width, copy.height, copy.factor,
              copy.samples.size() * 2 / 1048576.0);
  Line("picture from the display copy (run's thread)", pictureMs);

  std::printf("\nExecute in the window on the 2000 x 2000 8-bit bitmap (fixed matrices):\n");
  const double bitmapProfileMs = MedianMs(repetitions * 4, [&] { Run(bitmap, TRunKind::Profile); });
  const double bitmapWindowMs = MedianMs(repetitions * 4, [&] { Run(bitmap, TRunKind::Window); });
  const mottlex::TNoiseProfile small = Run(bitmap, TRunKind::Window);
  const double smallPictureMs = MedianMs(repetitions * 4, [&] { mottlex::TImagePicture picture(small.display); });
  Line("with the profile to lag 64", bitmapProfileMs);
  Line("with the profile and the display copy", bitmapWindowMs, "of the run with the profile", bitmapProfileMs);
  Line("picture from the display copy (run's thread)", smallPictureMs);

  std::printf("\nThe profile of a 2000 x 2000 region of the open 10,000 x 10,000 image, from the file:\n");
  const double smallFileMs = MedianMs(repetitions * 4, [] { Run("small.png", TRunKind::Plain); });
  const double smallProfileMs = MedianMs(repetitions * 4, [] { Run("small.png", TRunKind::Profile); });
  Line("run of mottlex-cli on a 2000 x 2000 PNG", smallFileMs);
  Line("the same with the profile to lag 64", smallProfileMs);
  const struct {
    const char* name;
    const char* file;
    mottlex::TImageRegion region;
  } regions[] = {
      {"PNG, region at the top left", "large.png", {0, 0, kRegionSide, kRegionSide}},
      {"PNG, region in the middle", "large.png", {4000, 4000, kRegionSide, kRegionSide}},
      {"PNG, region at the bottom right", "large.png", {8000, 8000, kRegionSide, kRegionSide}},
      {"TIFF, region at the top left", "large.tif", {0, 0, kRegionSide, kRegionSide}},
      {"TIFF, region at the bottom right", "large.tif", {8000, 8000, kRegionSide, kRegionSide}},
  };
  for (const auto& r : regions) {
    const std::string file = r.file;
    const double ms = MedianMs(repetitions, [&] { RegionProfile(file, r.region); });
    Line(r.name, ms, "of mottlex-cli on the 2000 x 2000 file", smallFileMs, 1.0);
  }
  fs::remove_all(folder);
  fs::remove_all(mottlex::bench::FolderOf(bitmap));
  return 0;
}
