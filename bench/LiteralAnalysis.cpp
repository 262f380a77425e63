#include "LiteralAnalysis.h"

#include <cmath>
#include <cstdio>

#include "FloatText.h"
#include "RunMessages.h"

namespace mottlex::literal {
namespace {

using Extended = long double;

int ReadWord(std::FILE* file) {
  const int low = std::fgetc(file);
  const int high = std::fgetc(file);
  return low + 256 * high;
}

void Skip(std::FILE* file, int count) {
  for (int i = 0; i < count; ++i) std::fgetc(file);
}

struct TSums {
  int n = 0;
  double s1 = 0;
  double s2 = 0;
  void Add(double value) {
    n += 1;
    s1 += value;
    s2 += value * value;
  }
};

TSums OverallSums(const TSampleGrid& grid, int width, int height) {
  TSums sums;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) sums.Add(grid.cells[r][c]);
  }
  return sums;
}

TSums VerticalSums(const TSampleGrid& grid, int width, int height, int lag) {
  TSums sums;
  for (int r = 0; r < height - lag; ++r) {
    for (int c = 0; c < width; ++c) sums.Add(grid.cells[r][c] - grid.cells[r + lag][c]);
  }
  return sums;
}

TSums HorizontalSums(const TSampleGrid& grid, int width, int height, int lag) {
  TSums sums;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width - lag; ++c) sums.Add(grid.cells[r][c] - grid.cells[r][c + lag]);
  }
  return sums;
}

// C = S2 - S1^2/n in extended, rounded to double. The benchmark images are
// large enough that no window is short of values.
double SquaredDeviations(const TSums& sums) {
  const Extended s1 = sums.s1;
  return static_cast<double>(static_cast<Extended>(sums.s2) - s1 * s1 / static_cast<Extended>(sums.n));
}

double Root(double value) { return static_cast<double>(std::sqrt(static_cast<Extended>(value))); }

double OverallDeviation(const TSums& sums) {
  const double c = SquaredDeviations(sums);
  return Root(static_cast<double>(static_cast<Extended>(c) / static_cast<Extended>(sums.n - 1)));
}

double LagDeviation(const TSums& sums) {
  const double c = SquaredDeviations(sums);
  return Root(static_cast<double>(static_cast<Extended>(c) / static_cast<Extended>(sums.n - 1) * 0.5L));
}

std::string DisplayText(double ratio) {
  const double scaled = static_cast<double>(static_cast<Extended>(ratio) * 10000.0L + 0.5L);
  return FloatToStr(static_cast<double>(static_cast<Extended>(std::floor(scaled)) * 0.0001L));
}

// Writes the line of one lag and returns its ratio.
double WriteLagLine(std::FILE* file, int lag, const TSums& sums, double overall) {
  const double deviation = LagDeviation(sums);
  const double ratio = static_cast<double>(static_cast<Extended>(deviation) / overall);
  std::fprintf(file, "%d,%.5lf,%.5lf,%d\r\n", lag, deviation, ratio, sums.n);
  return ratio;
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
  const int bits = std::fgetc(file) & 0xFF;
  if (width > kMaxImageSide || height > kMaxImageSide || bits != 8) {
    std::fclose(file);
    return false;
  }
  Skip(file, 25 + 1024);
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
  const TSums all = OverallSums(grid, width, height);
  const double overall = OverallDeviation(all);
  std::fprintf(file, "%d,%.5lf,1.000,%d\r\n", 0, overall, all.n);
  if (!(std::fabs(overall) > 1e-8)) {
    std::fclose(file);
    return TNoiseOutcome::NoNoise;
  }
  std::fprintf(file, "Tate\r\n");
  for (int lag = 1; lag <= 10; ++lag) {
    const TSums sums = VerticalSums(grid, width, height, lag);
    const double ratio = WriteLagLine(file, lag, sums, overall);
    if (lag == 1) reporter.ShowResult(TResultSlot::VerticalLag1, DisplayText(ratio));
    if (lag == 2) reporter.ShowResult(TResultSlot::VerticalLag2, DisplayText(ratio));
  }
  std::fprintf(file, "Yoko\r\n");
  for (int lag = 1; lag <= 10; ++lag) {
    const TSums sums = HorizontalSums(grid, width, height, lag);
    const double ratio = WriteLagLine(file, lag, sums, overall);
    if (lag == 1) reporter.ShowResult(TResultSlot::HorizontalLag1, DisplayText(ratio));
    if (lag == 2) reporter.ShowResult(TResultSlot::HorizontalLag2, DisplayText(ratio));
  }
  std::fclose(file);
  return TNoiseOutcome::Measured;
}

void RunAnalysis(const std::string& path, TRunReporter& reporter, TGrayImage& image, TSampleGrid& grid) {
  reporter.AddLogLine(RunText::kStartLine);
  reporter.SetRunCaption(RunText::kBusyCaption);
  if (LoadGrayBitmap(path, image)) {
    reporter.ShowImageSize(image.width, image.height);
    FillSampleGrid(image, grid);
    const TOutcomeReport report = ReportOf(MeasureNoise(grid, image.width, image.height, reporter));
    if (report.emptyLineFirst) reporter.AddLogLine("");
    reporter.AddLogLine(report.message);
  } else {
    reporter.AddLogLine("the literal baseline reads only well-formed 8-bit bitmaps");
  }
  reporter.SetRunCaption(RunText::kIdleCaption);
}

}  // namespace mottlex::literal
