// thread-figures [MOTTLEX-CLI [RUNS]]: one image on one thread against every
// processor. A 10,000 x 10,000 16-bit uncompressed TIFF:
//   * the plain run (lags 1-10) and the run with the profile to lag 64, each
//     on one thread against every processor, taking turns (target on two
//     processors: at most 0.56x the one thread's wall time), with the result
//     file's bytes checked to be the same;
//   * the peak memory of a plain `mottlex-cli` run with -j 1 and without.
// Medians of RUNS repetitions (default 5); files in a scratch folder (TMPDIR).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFixture.h"
#include "BitmapWriter.h"
#include "run/AnalysisRun.h"
#include "run/RunThreads.h"
#include "ScanFiles.h"

namespace {

namespace fs = std::filesystem;
using mottlex::bench::Check;
using mottlex::bench::InChildProcess;
using mottlex::bench::MedianOf;
using mottlex::bench::PeakMiB;
using mottlex::bench::ScanNoise;
using mottlex::bench::ScanTiff;
using mottlex::bench::TSilentReporter;

constexpr std::uint32_t kSide = 10000;

void WriteScan(const std::string& path) {
  Check(mottlex::WriteBytes(path, ScanTiff(ScanNoise(kSide, 500), kSide)), "cannot write the bench file");
}

// One run; returns its wall time in ms and leaves its result file's bytes.
double Run(int threads, int lags, std::string& result) {
  TSilentReporter silent;
  mottlex::TNoiseProfile profile;
  mottlex::TRunOptions options;
  options.threads = threads;
  options.profileLags = lags;
  result.clear();  // the run appends its lines
  options.resultText = &result;
  if (lags > mottlex::kResultLags) options.profile = &profile;
  const auto start = std::chrono::steady_clock::now();
  Check(mottlex::RunAnalysis("scan.tif", silent, options).end == mottlex::TRunEnd::Measured, "a run failed");
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}



}  // namespace

int main(int argc, char** argv) {
  const std::string cli = argc > 1 && *argv[1] != '\0' ? fs::absolute(argv[1]).string() : "";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path folder = mottlex::bench::FolderOf(mottlex::bench::MakeImageFolder());
  Check(::chdir(folder.c_str()) == 0, "cannot enter the scratch folder");
  std::printf("Writing a 10,000 x 10,000 16-bit TIFF...\n");
  InChildProcess([] { WriteScan("scan.tif"); }, "writing the bench file failed");
  // First, while this process is small (a child's peak counts what it shares).
  const double peakOne = cli.empty() ? 0 : PeakMiB(cli, {"-j", "1", "scan.tif"});
  const double peakEvery = cli.empty() ? 0 : PeakMiB(cli, {"scan.tif"});
  const int all = mottlex::RunThreads(std::nullopt);
  for (const int lags : {mottlex::kResultLags, mottlex::kDefaultProfileLags}) {
    std::string one, every;
    Run(1, lags, one);  // warm the page cache and the program
    std::vector<double> oneMs, everyMs;
    for (int i = 0; i < runs; ++i) {
      oneMs.push_back(Run(1, lags, one));
      everyMs.push_back(Run(all, lags, every));
      Check(one == every, "the result file differs with the thread count");
    }
    const double ratio = MedianOf(everyMs) / MedianOf(oneMs);
    std::printf("%-28s 1 thread %8.1f ms   %d threads %8.1f ms   %5.2fx", lags == mottlex::kResultLags
                    ? "plain run, lags 1-10" : "profile to lag 64", MedianOf(oneMs), all, MedianOf(everyMs), ratio);
    if (all == 2) std::printf("  (target <= 0.56x on two processors: %s)", ratio <= 0.56 ? "met" : "MISSED");
    std::printf("\n");
  }
  if (!cli.empty()) {
    std::printf("%-28s %6.1f MiB with -j 1, %6.1f MiB with every processor (peak resident memory)\n",
                "plain mottlex-cli", peakOne, peakEvery);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
