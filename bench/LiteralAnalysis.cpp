/*
 * Carries out one analysis in plain sequential steps on matrices the caller owns. RunAnalysis
 * fixes the order: the bitmap fills the image, the image fills the grid, the grid is measured and
 * the outcome becomes a log line. The grid must be refilled after each load, since measuring takes
 * its samples from the grid alone.
 */
#include "LiteralAnalysis.h"

#include <cstdio>

#include "Exceptions.h"
#include "LiteralNoise.h"
#include "RunMessages.h"

namespace mottlex::literal {
namespace {

// Low byte first: 208 and 7 give 208 + 256 * 7 = 2000. Two statements fix the reading order, which
// one expression would leave open.
int ReadWord(std::FILE* file) {
  const int low = std::fgetc(file);
  const int high = std::fgetc(file);
  return low + 256 * high;
}

void Skip(std::FILE* file, int count) {
  for (int i = 0; i < count; ++i) std::fgetc(file);
}

}  // namespace

bool LoadGrayBitmap(const std::string& path, TGrayImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  Skip(file, 18);
  const int width = ReadWord(file);
  Skip(file, 2);
  const int height = ReadWord(file);
  Skip(file, 4);
  // The mask turns EOF (-1) into 255, so a file that ends before this byte is refused.
  const int bits = std::fgetc(file) & 0xFF;
  if (width > kMaxImageSide || height > kMaxImageSide || bits != 8) {
    std::fclose(file);
    return false;
  }
  // 29 bytes are behind: 25 more complete the 54 header bytes, and 1024 pass 256 palette entries
  // of 4 bytes.
  Skip(file, 25 + 1024);
  // Stored rows fill whole groups of 4 bytes: width 2001 gives 3, and for width 2000 the outer % 4
  // turns 4 into 0.
  const int padding = (4 - width % 4) % 4;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) image.samples[r][c] = static_cast<std::uint8_t>(std::fgetc(file));
    Skip(file, padding);
  }
  std::fclose(file);
  image.width = width;
  image.height = height;
  return true;
}

void FillSampleGrid(const TGrayImage& image, TSampleGrid& grid) {
  for (int r = 0; r < kStoreSide; ++r) {
    for (int c = 0; c < kStoreSide; ++c) grid.cells[r][c] = image.samples[r][c];
  }
}

TNoiseOutcome MeasureNoise(const TSampleGrid& grid, int width, int height, TRunReporter& reporter) {
  std::FILE* file = std::fopen("resultSD.csv", "wb");
  if (file == nullptr) return TNoiseOutcome::ResultFileNotOpened;
  const TLiteralNoise noise = LiteralMeasureNoise(grid, width, height);
  std::fputs(noise.file.c_str(), file);
  std::fclose(file);
  for (const auto& shown : noise.shown) reporter.ShowResult(shown.slot, shown.text);
  // Thrown last, when the file is closed and the ratios obtained have been shown.
  if (noise.end == TLiteralNoise::TEnd::InvalidOp) throw EInvalidOp("Invalid floating point operation");
  return noise.end == TLiteralNoise::TEnd::NoNoise ? TNoiseOutcome::NoNoise : TNoiseOutcome::Measured;
}

void RunAnalysis(const std::string& path, TRunReporter& reporter, TGrayImage& image, TSampleGrid& grid) {
  reporter.AddLogLine(RunText::kStartLine);
  reporter.SetRunCaption(RunText::kBusyCaption);
  if (LoadGrayBitmap(path, image)) {
    reporter.ShowImageSize(image.width, image.height);
    literal::FillSampleGrid(image, grid);
    const TOutcomeReport report = ReportOf(MeasureNoise(grid, image.width, image.height, reporter));
    if (report.emptyLineFirst) reporter.AddLogLine("");
    reporter.AddLogLine(report.message);
  } else {
    reporter.AddLogLine("the literal baseline reads only well-formed 8-bit bitmaps");
  }
  reporter.SetRunCaption(RunText::kIdleCaption);
}

}  // namespace mottlex::literal
