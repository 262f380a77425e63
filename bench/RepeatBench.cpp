// repeat-bench [MOTTLEX-CLI [RUNS]]: repeat scans against a single scan.
//   * A pair of 10,000 x 10,000 16-bit uncompressed TIFFs of one target (a
//     fixed pattern plus noise of its own in each): the repeat run against a
//     single-scan run on the first of them (target: at most 2.5x), with the
//     lags of the result file only and with the profile to lag 64, the runs
//     taking turns; wall and processor time. Beside them, the other way the
//     first scan's result could be made: a single run on it, then the repeat
//     pass (which needs the first scan's sums all the same).
//   * The peak memory of `mottlex-cli --repeat` on the pair (target: at most
//     96 MiB).
// Medians of RUNS repetitions (default 5); files in a scratch folder (TMPDIR).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchFixture.h"
#include "BitmapWriter.h"
#include "run/AnalysisRun.h"
#include "run/RepeatAnalysis.h"
#include "TiffWriter.h"

namespace {

namespace fs = std::filesystem;
using mottlex::bench::Check;
using mottlex::bench::InChildProcess;
using mottlex::bench::MedianOf;
using mottlex::bench::PeakMiB;
using mottlex::bench::TSilentReporter;

constexpr std::uint32_t kSide = 10000;

double CpuMs(clockid_t clock) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Wall time, processor time of the whole process, and of the calling
// thread alone (the rest is the second thread's, in a repeat run).
struct TTiming {
  std::vector<double> wall;
  std::vector<double> cpu;
  std::vector<double> thread;
};

void Time(TTiming& timing, const std::function<void()>& work) {
  const double cpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID), thread = CpuMs(CLOCK_THREAD_CPUTIME_ID);
  const auto start = std::chrono::steady_clock::now();
  work();
  timing.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  timing.cpu.push_back(CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu);
  timing.thread.push_back(CpuMs(CLOCK_THREAD_CPUTIME_ID) - thread);
}



// Two scans of one target: a fixed pattern (noise around a mid gray) plus
// noise of their own, as a scanner's repeat scans of a print.
void WriteScans(const fs::path& folder) {
  std::mt19937 random(11);
  std::normal_distribution<double> pattern(30000, 400), own(0, 120);
  std::vector<double> target(std::size_t{kSide} * kSide);
  for (double& value : target) value = pattern(random);
  for (const char* name : {"scan1.tif", "scan2.tif"}) {
    mottlex::TTiffRecipe recipe;
    recipe.width = recipe.height = kSide;
    recipe.bitsPerSample = 16;
    recipe.rowsPerStrip = 16;
    recipe.samples.resize(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
      recipe.samples[i] = static_cast<std::uint32_t>(std::clamp(target[i] + own(random), 0.0, 65535.0));
    }
    Check(mottlex::WriteBytes((folder / name).string(), mottlex::EncodeTiff(recipe)), "cannot write a bench file");
  }
}

void Single(int lags) {
  TSilentReporter silent;
  mottlex::TNoiseProfile profile;
  mottlex::TRunOptions options;
  options.profileLags = lags;
  if (lags > mottlex::kResultLags) options.profile = &profile;
  Check(mottlex::RunAnalysis("scan1.tif", silent, options).end == mottlex::TRunEnd::Measured, "a single run failed");
}

void Repeat(int lags) {
  TSilentReporter silent;
  mottlex::TRepeatProfile split;
  mottlex::TRunOptions options;
  options.profileLags = lags;
  const auto result = mottlex::RunRepeatAnalysis({"scan1.tif", "scan2.tif"}, silent, split, options);
  Check(result.end == mottlex::TRunEnd::Measured && split.measured, "a repeat run failed");
}

void Report(const char* what, const TTiming& repeat, const TTiming& single, bool target = true) {
  const double wall = MedianOf(repeat.wall) / MedianOf(single.wall);
  const double cpu = MedianOf(repeat.cpu) / MedianOf(single.cpu);
  std::printf("%-34s %8.1f ms (cpu %8.1f)   single scan %8.1f ms (cpu %8.1f)   %5.2fx (cpu %5.2fx)", what,
              MedianOf(repeat.wall), MedianOf(repeat.cpu), MedianOf(single.wall), MedianOf(single.cpu), wall, cpu);
  if (target) std::printf("  (target <= 2.5x: %s)", wall <= 2.5 ? "met" : "MISSED");
  std::printf("\n");
  if (target) {
    // With a processor for each thread, the run takes about as long as its
    // busier thread.
    const double reading = MedianOf(repeat.thread), second = MedianOf(repeat.cpu) - reading;
    std::printf("%-34s reading thread %.1f ms, second thread %.1f ms of processor time: %.2fx the single scan's\n",
                "", reading, second, std::max(reading, second) / MedianOf(single.cpu));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cli = argc > 1 && *argv[1] != '\0' ? fs::absolute(argv[1]).string() : "";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path folder = mottlex::bench::FolderOf(mottlex::bench::MakeImageFolder());
  Check(::chdir(folder.c_str()) == 0, "cannot enter the scratch folder");
  std::printf("Writing two 10,000 x 10,000 16-bit TIFFs (a minute or so)...\n");
  InChildProcess([&] { WriteScans(folder); }, "writing the bench files failed");
  // First, while this process is small (a child's peak counts what it shares).
  const double peak = cli.empty() ? 0 : PeakMiB(cli, {"--repeat", "scan1.tif", "scan2.tif"});

  Single(mottlex::kResultLags);  // warm the page cache and the program
  Repeat(mottlex::kResultLags);
  for (const int lags : {mottlex::kResultLags, mottlex::kDefaultProfileLags}) {
    const bool resultLags = lags == mottlex::kResultLags;
    TTiming single, repeat, twoPasses;
    for (int i = 0; i < runs; ++i) {
      Time(single, [&] { Single(lags); });
      Time(repeat, [&] { Repeat(lags); });
      if (resultLags) {
        Time(twoPasses, [&] {
          Single(lags);
          Repeat(lags);
        });
      }
    }
    Report(resultLags ? "repeat pair, lags 1-10" : "repeat pair, profile to lag 64", repeat, single);
    if (resultLags) Report("  two passes instead (single, repeat)", twoPasses, single, false);
  }
  if (!cli.empty()) {
    std::printf("%-30s %8.1f MiB peak resident memory of mottlex-cli --repeat (target <= 96: %s)\n", "repeat pair",
                peak, peak <= 96 ? "met" : "MISSED");
  }
  fs::remove_all(folder);
  return 0;
}
