// mottlex-bench: times the tool's loader, grid conversion, statistics and
// whole run on a 2000 x 2000 noisy image, each against the plain way in the
// same run, plus the floor every run must pay: reading the pixel rows and
// writing the grid, and the run with the profile to lag 64 against the run
// without. Ends with a summary of the median ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "BenchFixture.h"
#include "decode/ImageDecoder.h"
#include "image/ImageStore.h"
#include "LiteralAnalysis.h"
#include "output/ResultFile.h"
#include "RatioReporter.h"
#include "run/AnalysisRun.h"

namespace mottlex::bench {
namespace {

std::string imagePath;  // set in main before any benchmark runs
TSilentReporter silent;

void LoadLiteral(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(literal::LoadGrayBitmap(imagePath, ProgramImage()));
}
void LoadTool(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LoadGrayBitmap(imagePath, ProgramImage()));
}

void FillLiteral(benchmark::State& state) {
  for (auto _ : state) {
    literal::FillSampleGrid(ProgramImage(), ProgramGrid());
    benchmark::ClobberMemory();
  }
}
void FillTool(benchmark::State& state) {
  for (auto _ : state) {
    FillSampleGrid(ProgramImage(), ProgramGrid());
    benchmark::ClobberMemory();
  }
}

void MeasureLiteral(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(literal::MeasureNoise(ProgramGrid(), kImageSide, kImageSide, silent));
  }
}
void MeasureTool(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MeasureNoise(ProgramGrid(), kImageSide, kImageSide, silent));
}

void RunLiteral(benchmark::State& state) {
  for (auto _ : state) literal::RunAnalysis(imagePath, silent, ProgramImage(), ProgramGrid());
}
void RunTool(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunAnalysis(imagePath, silent));
}
// The run the window makes: the result file and, after it, the profile to
// lag 64 from the same grid.
void RunToolWithProfile(benchmark::State& state) {
  TNoiseProfile profile;
  TRunOptions options;
  options.profile = &profile;
  for (auto _ : state) benchmark::DoNotOptimize(RunAnalysis(imagePath, silent, options));
}

// The least any run does: the pixel rows from the file straight into the
// store (the headers are known here), then every grid cell written.
void ReadPixelRows(TGrayImage& image) {
  constexpr int kHeaders = 1078;
  constexpr int kRowsPerRead = IOV_MAX;
  const int file = ::open(imagePath.c_str(), O_RDONLY | O_CLOEXEC);
  iovec rows[kRowsPerRead];
  for (int first = 0; first < kImageSide; first += kRowsPerRead) {
    int count = 0;
    for (int r = first; r < kImageSide && count < kRowsPerRead; ++r) rows[count++] = {image.samples[r], kImageSide};
    benchmark::DoNotOptimize(::preadv(file, rows, count, kHeaders + std::int64_t{first} * kImageSide));
  }
  ::close(file);
}
void Floor(benchmark::State& state) {
  for (auto _ : state) {
    ReadPixelRows(ProgramImage());
    FillSampleGrid(ProgramImage(), ProgramGrid());
    benchmark::ClobberMemory();
  }
}

// Both ways must give the same result file, or the comparison means nothing.
bool SameResults() {
  literal::RunAnalysis(imagePath, silent, ProgramImage(), ProgramGrid());
  const std::string plain = ReadWholeFile("resultSD.csv");
  RunAnalysis(imagePath, silent);
  const std::string tool = ReadWholeFile("resultSD.csv");
  return !plain.empty() && plain == tool;
}

void Register() {
  using Function = void (*)(benchmark::State&);
  const std::pair<const char*, Function> benchmarks[] = {
      {"LoadGrayBitmap/plain", LoadLiteral},  {"LoadGrayBitmap/mottlex", LoadTool},
      {"FillSampleGrid/plain", FillLiteral},  {"FillSampleGrid/mottlex", FillTool},
      {"MeasureNoise/plain", MeasureLiteral}, {"MeasureNoise/mottlex", MeasureTool},
      {"RunAnalysis/plain", RunLiteral},      {"RunAnalysis/mottlex", RunTool},
      {"RunAnalysis/profile64", RunToolWithProfile},
      {"Floor/rows+grid", Floor},
  };
  auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto most = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  for (const auto& [name, function] : benchmarks) {
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->ComputeStatistics("min", least)
        ->ComputeStatistics("max", most);
  }
}

}  // namespace
}  // namespace mottlex::bench

int main(int argc, char** argv) {
  using namespace mottlex::bench;
  imagePath = MakeImageFolder();
  if (::chdir(FolderOf(imagePath).c_str()) != 0) return 1;  // resultSD.csv lands beside the image
  if (!SameResults()) {
    std::cerr << "mottlex-bench: the tool and the plain way wrote different result files\n";
    return 1;
  }
  std::cout << "Image: " << imagePath << " (2000 x 2000 noise); both ways wrote the same resultSD.csv\n";

  // Defaults first, so that options given on the command line win.
  std::vector<char*> arguments{argv[0]};
  std::string repetitions = "--benchmark_repetitions=10";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  arguments.push_back(repetitions.data());
  arguments.push_back(aggregates.data());
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;

  Register();
  TRatioReporter reporter(
      {
          {"LoadGrayBitmap", "LoadGrayBitmap/plain", "LoadGrayBitmap/mottlex", 0},
          {"FillSampleGrid", "FillSampleGrid/plain", "FillSampleGrid/mottlex", 0},
          {"MeasureNoise", "MeasureNoise/plain", "MeasureNoise/mottlex", 20},
          {"RunAnalysis (warm)", "RunAnalysis/plain", "RunAnalysis/mottlex", 10},
      },
      "Floor/rows+grid",
      {
          {"RunAnalysis / floor", "RunAnalysis/mottlex", "Floor/rows+grid", 1.5},
          {"profile 64 / run", "RunAnalysis/profile64", "RunAnalysis/mottlex", 6},
      });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::remove("resultSD.csv");
  std::remove(imagePath.c_str());
  ::rmdir(FolderOf(imagePath).c_str());
  return 0;
}
