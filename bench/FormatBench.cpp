// format-bench: the streamed formats against what they must match.
//   * A 2000 x 2000 8-bit noisy bitmap, RLE8-compressed, against the same
//     picture uncompressed (target: at most 2x), warm runs in one process.
//   * A 10,000 x 10,000 16-bit gray TIFF (uncompressed and Deflate) and PNG:
//     the whole run against the decoding library alone reading every row
//     (target: at most 1.5x), and the peak memory of a mottlex-cli process
//     on each (target: at most 64 MiB).
// Also the sums engine alone on 16-bit rows, for reference. Medians of
// repeated timings; files in a scratch folder (TMPDIR).
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchFixture.h"
#include "BitmapWriter.h"
#include "PngWriter.h"
#include "run/AnalysisRun.h"
#include "ScanFiles.h"
#include "stats/NoiseSums.h"

namespace {

namespace fs = std::filesystem;
using mottlex::bench::Check;
using mottlex::bench::InChildProcess;
using mottlex::bench::PeakMiB;
using mottlex::bench::ScanNoise;
using mottlex::bench::ScanTiff;
using mottlex::bench::TSilentReporter;

constexpr std::uint32_t kLargeSide = 10000;

// Each call of `work` is timed on its own with a clock that never steps back, and the median keeps
// a few disturbed runs from moving the figure. `repetitions` must be at least 1, or there is no
// element to return.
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

// Any end other than Measured stops the program, so a run that gave up early can't pass for a fast
// one.
void RunTool(const std::string& path) {
  TSilentReporter silent;
  Check(mottlex::RunAnalysis(path, silent).end == mottlex::TRunEnd::Measured, "a run did not measure its image");
}

// ---- The decoding libraries alone --------------------------------------------

void DecodeTiff(const std::string& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  Check(tiff != nullptr, "libtiff cannot open the bench file");
  // One row's buffer serves the whole image: the samples are dropped, leaving only the cost of
  // decoding. Rows are asked for in rising order, which suits Deflate, where a strip can only be
  // unpacked from its start.
  std::vector<std::uint8_t> row(TIFFScanlineSize64(tiff));
  std::uint32_t height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  for (std::uint32_t r = 0; r < height; ++r) Check(TIFFReadScanline(tiff, row.data(), r, 0) == 1, "libtiff failed");
  TIFFClose(tiff);
}

void DecodePng(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  Check(file != nullptr, "cannot open the bench PNG");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handlers given, libpng reports an error by jumping back to this line with a
  // nonzero value. Check then exits, so decoding never goes on with a broken reader.
  if (setjmp(png_jmpbuf(png))) Check(false, "libpng failed");
  png_init_io(png, file);
  png_read_info(png, info);
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  for (png_uint_32 r = 0; r < png_get_image_height(png, info); ++r) png_read_row(png, row.data(), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
}

// ---- Files -----------------------------------------------------------------------

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  // An empty buffer is refused before anything is written, so an encoder that gave nothing fails
  // here and not later in a timed run.
  Check(!bytes.empty() && mottlex::WriteBytes(path.string(), bytes), "cannot write a bench file");
}

// The samples lie row by row, so row 2, column 5 is samples[20005]. The lambda only refers to
// them, hence the encoding is done before returning.
std::vector<std::uint8_t> LargePng(const std::vector<std::uint16_t>& samples) {
  mottlex::TPngRecipe recipe = mottlex::GrayPng(
      kLargeSide, kLargeSide, mottlex::TPngColour::Gray, 16,
      [&](std::int32_t r, std::int32_t c) { return samples[std::size_t(r) * kLargeSide + c]; });
  return mottlex::EncodePng(recipe);
}

void Report(const char* what, double toolMs, double baseMs, double target, const char* baseName) {
  // The unrounded ratio decides: 1.504 against a target of 1.5 prints as 1.50x and still counts as
  // MISSED.
  const double ratio = toolMs / baseMs;
  std::printf("%-34s %9.1f ms   %-18s %9.1f ms   %5.2fx  (target <= %.1fx: %s)\n", what, toolMs, baseName, baseMs,
              ratio, target, ratio <= target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  // Made absolute before the chdir below, after which a relative path would be looked up in the
  // scratch folder. PATH is not searched, so the default name means a program in the starting
  // folder.
  const std::string cli = fs::absolute(argc > 1 ? argv[1] : "mottlex-cli").string();
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
  const fs::path folder = mottlex::bench::FolderOf(mottlex::bench::MakeImageFolder());
  Check(::chdir(folder.c_str()) == 0, "cannot enter the scratch folder");

  std::printf("Writing the 10,000 x 10,000 16-bit files (a minute or so)...\n");
  // The 10^8 samples alone take 200 MB. They go away with the child, while the files stay on disk
  // for the measurements.
  InChildProcess([&] {
    const std::vector<std::uint16_t> samples = ScanNoise(kLargeSide, 400);
    Write(folder / "plain.tif", ScanTiff(samples, kLargeSide, COMPRESSION_NONE));
    Write(folder / "deflate.tif", ScanTiff(samples, kLargeSide, COMPRESSION_ADOBE_DEFLATE));
    Write(folder / "large.png", LargePng(samples));
  }, "writing the bench files failed");
  // First, while this process is small: a child's peak memory counts what it
  // shared with its parent before it started the program.
  const double peaks[] = {PeakMiB(cli, {"plain.tif"}), PeakMiB(cli, {"deflate.tif"}), PeakMiB(cli, {"large.png"})};

  const mottlex::TBitmapRecipe noise = mottlex::NoisyBitmap(2000, 2000, 3);
  mottlex::TBitmapRecipe rle = noise;
  // 1 is the bitmap format's code for RLE8. Everything else is copied from `noise`, so both files
  // hold the same picture.
  rle.compression = 1;
  Write(folder / "plain.bmp", mottlex::EncodeBitmap(noise));
  Write(folder / "rle8.bmp", mottlex::EncodeBitmap(rle));
  // One untimed run of each file first, so that start-up costs don't fall on the first timed run.
  RunTool("plain.bmp");
  RunTool("rle8.bmp");
  // This image has 4 million pixels against 100 million in the large files, so ten times the
  // repetitions are affordable: 50 at the default of 5.
  const double plainMs = MedianMs(repetitions * 10, [] { RunTool("plain.bmp"); });
  const double rleMs = MedianMs(repetitions * 10, [] { RunTool("rle8.bmp"); });

  // Made again with the arguments used in the child, whose copy ended with its process.
  const std::vector<std::uint16_t> samples = ScanNoise(kLargeSide, 400);
  const double engineMs = MedianMs(repetitions, [&] {
    // A new object per repetition keeps earlier sums out of the count; its construction is part of
    // the time, as is the copying of each row.
    mottlex::TRowNoiseSums sums(kLargeSide, 65535);
    for (std::uint32_t r = 0; r < kLargeSide; ++r) {
      // Each row goes into the engine's own buffer first and is then taken in by AddRow; Finish
      // comes once, after the last row.
      std::copy_n(samples.begin() + std::size_t{r} * kLargeSide, kLargeSide, sums.RowBuffer());
      sums.AddRow();
    }
    Check(sums.Finish().overall.count == std::int64_t{kLargeSide} * kLargeSide, "engine count");
  });
  std::printf("\n");
  Report("RLE8 2000 x 2000 bitmap, warm run", rleMs, plainMs, 2.0, "uncompressed");
  struct TLarge {
    const char* name;
    const char* file;
    void (*decode)(const std::string&);
  };
  // Keep this order in step with `peaks`: the last loop pairs the two arrays by index.
  const TLarge larges[] = {
      {"TIFF 16-bit uncompressed, run", "plain.tif", DecodeTiff},
      {"TIFF 16-bit Deflate, run", "deflate.tif", DecodeTiff},
      {"PNG 16-bit, run", "large.png", DecodePng},
  };
  for (const TLarge& large : larges) {
    const std::string file = large.file;
    const double decodeMs = MedianMs(repetitions, [&] { large.decode(file); });
    const double runMs = MedianMs(repetitions, [&] { RunTool(file); });
    Report(large.name, runMs, decodeMs, 1.5, "library decode");
  }
  std::printf("%-34s %9.1f ms   (the sums engine alone on the same 10^8 samples in memory)\n", "16-bit sums engine",
              engineMs);
  for (std::size_t i = 0; i < std::size(larges); ++i) {
    std::printf("%-34s %9.1f MiB peak resident memory of mottlex-cli (target <= 64: %s)\n", larges[i].file,
                peaks[i], peaks[i] <= 64 ? "met" : "MISSED");
  }
  // The process has worked inside this folder since the chdir, so files written under relative
  // names go with it.
  fs::remove_all(folder);
  return 0;
}
