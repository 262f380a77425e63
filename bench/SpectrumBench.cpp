// spectrum-bench: what the noise power spectra cost. A 10,000 x 10,000 16-bit
// uncompressed TIFF, measured plainly and with both spectra (L = 256, then
// the longest segment, 4096):
//   * time of the whole run in this process (median wall and processor
//     time; target: with spectra at most 1.5x the plain run), on the run's
//     threads (MOTTLEX_THREADS, else every processor: the transforms run on
//     all but the reading one) and on one thread;
//   * peak resident memory of a mottlex-cli process (target: at most 64 MiB
//     plus FFTW's plans).
// Also the spectra alone on the same rows in memory, and FFTW's transforms
// alone on as many samples (both directions' worth, L = 256), the floor no
// arrangement of the rest can go below; and the peak rule alone on the
// spectra of the runs, to show it costs nothing next to the transforms.
#include <sys/resource.h>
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
#include "run/AnalysisRun.h"
#include "run/RunThreads.h"
#include "ScanFiles.h"
#include "stats/FftPlans.h"
#include "stats/SpectrumObserver.h"
#include "stats/SpectrumPeaks.h"

namespace {

namespace fs = std::filesystem;
using mottlex::bench::Check;
using mottlex::bench::InChildProcess;
using mottlex::bench::PeakMiB;
using mottlex::bench::ScanNoise;
using mottlex::bench::ScanTiff;
using mottlex::bench::TSilentReporter;

constexpr std::uint32_t kSide = 10000;

double ProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

struct TTiming {
  double wallMs;
  double processorMs;
};

// Medians of `repetitions` timings of `work`.
TTiming Median(int repetitions, const std::function<void()>& work) {
  std::vector<double> walls, processors;
  for (int i = 0; i < repetitions; ++i) {
    const double processorStart = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    processors.push_back(1000 * (ProcessorSeconds() - processorStart));
  }
  std::sort(walls.begin(), walls.end());
  std::sort(processors.begin(), processors.end());
  return {walls[walls.size() / 2], processors[processors.size() / 2]};
}

void WriteBenchTiff(const fs::path& path) {
  InChildProcess(
      [&] {
        const std::vector<std::uint8_t> bytes = ScanTiff(ScanNoise(kSide, 400), kSide);
        Check(mottlex::WriteBytes(path.string(), bytes), "cannot write the bench TIFF");
      },
      "cannot write the bench TIFF");
}

// The spectra of a run with segments of `segment`.
mottlex::TNoiseSpectrum SpectraOf(const std::string& path, int segment) {
  TSilentReporter silent;
  mottlex::TRunOptions options;
  options.resultFile = "resultSD.csv";
  mottlex::TNoiseProfile profile;
  options.profile = &profile;
  options.profileLags = mottlex::kResultLags;
  options.spectrum = mottlex::TSpectrumSettings{segment, {}};
  Check(mottlex::RunAnalysis(path, silent, options).end == mottlex::TRunEnd::Measured, "a run did not measure");
  Check(profile.spectrum.has_value(), "a run gave no spectrum");
  return *profile.spectrum;
}

// The peak rule alone on `spectrum`: backgrounds, spreads, peaks of both
// directions (the segments' squares as Gaussian noise has them).
void PeakRule(mottlex::TNoiseSpectrum spectrum) {
  std::vector<double> vertical(spectrum.vertical.power.size()), horizontal(spectrum.horizontal.power.size());
  for (std::size_t k = 0; k < vertical.size(); ++k) {
    const double mean = spectrum.vertical.segmentLength * spectrum.vertical.power[k];
    vertical[k] = 2 * mean * mean * static_cast<double>(spectrum.vertical.segments);
  }
  for (std::size_t k = 0; k < horizontal.size(); ++k) {
    const double mean = spectrum.horizontal.segmentLength * spectrum.horizontal.power[k];
    horizontal[k] = 2 * mean * mean * static_cast<double>(spectrum.horizontal.segments);
  }
  mottlex::FindSpectrumPeaks(spectrum, vertical, horizontal, {});
}

void Run(const std::string& path, std::optional<int> segment, std::optional<int> threads = std::nullopt) {
  TSilentReporter silent;
  mottlex::TRunOptions options;
  options.resultFile = "resultSD.csv";
  options.threads = threads;
  mottlex::TNoiseProfile profile;
  if (segment) {
    options.profile = &profile;
    options.profileLags = mottlex::kResultLags;
    options.spectrum = mottlex::TSpectrumSettings{*segment, {}};
  }
  Check(mottlex::RunAnalysis(path, silent, options).end == mottlex::TRunEnd::Measured, "a run did not measure");
  Check(!segment || profile.spectrum.has_value(), "a run gave no spectrum");
}

// The spectra alone: the observer fed the same rows from memory.
void SpectraAlone(const std::vector<std::uint16_t>& row, int segment) {
  std::optional<mottlex::TNoiseSpectrum> result;
  mottlex::TSpectrumSettings settings{segment, {}};
  settings.threads = mottlex::RunThreads(std::nullopt);
  mottlex::TSpectrumObserver observer(settings, result);
  mottlex::TImageInfo info;
  info.width = info.height = kSide;
  info.bitsPerSample = 16;
  info.maxValue = 65535;
  observer.Begin(info);
  for (std::uint32_t r = 0; r < kSide; ++r) observer.AddRow(static_cast<std::int32_t>(r), row.data());
  observer.End();
  Check(result.has_value(), "the observer gave no spectrum");
}

// 2 x 10^8 samples through FFTW in batches of 128 segments of 256.
void TransformsAlone() {
  constexpr int kLength = 256, kBatch = 128;
  const fftw_plan plan = mottlex::BatchPlan(kLength, kBatch, kLength);
  double* in = mottlex::AllocateReal(std::size_t{kLength} * kBatch);
  fftw_complex* out = mottlex::AllocateComplex(std::size_t{kLength / 2 + 1} * kBatch);
  for (int i = 0; i < kLength * kBatch; ++i) in[i] = (i * 7919) % 65536;
  const std::int64_t calls = 2 * std::int64_t{kSide} * kSide / (kLength * kBatch);
  for (std::int64_t c = 0; c < calls; ++c) fftw_execute_dft_r2c(plan, in, out);
  mottlex::FreeFftArray(in);
  mottlex::FreeFftArray(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cli = fs::absolute(argc > 1 ? argv[1] : "mottlex-cli").string();
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
  const fs::path folder = mottlex::bench::FolderOf(mottlex::bench::MakeImageFolder());
  Check(::chdir(folder.c_str()) == 0, "cannot enter the scratch folder");
  std::printf("Writing the 10,000 x 10,000 16-bit TIFF...\n");
  WriteBenchTiff(folder / "large.tif");

  // Peak memory first, while this process is small.
  const double plainPeak = PeakMiB(cli, {"large.tif"});
  const double spectrumPeak = PeakMiB(cli, {"--spectrum", "spectrum.csv", "large.tif"});
  const double longPeak = PeakMiB(cli, {"--segment", "4096", "--spectrum", "spectrum.csv", "large.tif"});

  Run("large.tif", std::nullopt);  // warm the file cache and FFTW's plans
  Run("large.tif", 256);
  Run("large.tif", 4096);
  const TTiming plain = Median(repetitions, [] { Run("large.tif", std::nullopt); });
  const TTiming spectra = Median(repetitions, [] { Run("large.tif", 256); });
  const TTiming oneThread = Median(repetitions, [] { Run("large.tif", 256, 1); });
  const TTiming longest = Median(repetitions, [] { Run("large.tif", 4096); });
  std::vector<std::uint16_t> row(kSide);
  std::mt19937 random(9);
  for (auto& s : row) s = static_cast<std::uint16_t>(random() & 0xFFFF);
  const TTiming alone = Median(repetitions, [&] { SpectraAlone(row, 256); });
  const TTiming transforms = Median(repetitions, TransformsAlone);
  const mottlex::TNoiseSpectrum spectra256 = SpectraOf("large.tif", 256);
  const mottlex::TNoiseSpectrum spectra4096 = SpectraOf("large.tif", 4096);
  const TTiming rule256 = Median(5 * repetitions, [&] { PeakRule(spectra256); });
  const TTiming rule4096 = Median(5 * repetitions, [&] { PeakRule(spectra4096); });

  auto report = [&](const char* what, const TTiming& t) {
    const double ratio = t.wallMs / plain.wallMs;
    std::printf("%-36s %8.1f ms wall %8.1f ms cpu   %5.2fx wall %5.2fx cpu  (target <= 1.5x: %s)\n", what, t.wallMs,
                t.processorMs, ratio, t.processorMs / plain.processorMs, ratio <= 1.5 ? "met" : "MISSED");
  };
  std::printf("\n%d threads a run (MOTTLEX_THREADS, else the processors)\n", mottlex::RunThreads(std::nullopt));
  std::printf("%-36s %8.1f ms wall %8.1f ms cpu\n", "plain run (TIFF 16-bit, 10^8 px)", plain.wallMs,
              plain.processorMs);
  report("run with both spectra, L = 256", spectra);
  report("  the same on one thread", oneThread);
  report("run with both spectra, L = 4096", longest);
  std::printf("%-36s %8.1f ms wall %8.1f ms cpu   (the rows from memory, for reference)\n",
              "both spectra alone, L = 256", alone.wallMs, alone.processorMs);
  std::printf("%-36s %8.1f ms wall %8.1f ms cpu   %5.2fx the plain run's cpu\n", "FFTW's transforms alone, 2 x 10^8",
              transforms.wallMs, transforms.processorMs, transforms.processorMs / plain.processorMs);
  auto rule = [&](const char* what, const TTiming& t, const TTiming& run) {
    std::printf("%-36s %8.2f ms wall %8.2f ms cpu   %5.2f %% of that run's spectra (cpu)\n", what, t.wallMs,
                t.processorMs, 100 * t.processorMs / std::max(run.processorMs - plain.processorMs, 1e-9));
  };
  rule("the peak rule alone, L = 256", rule256, spectra);
  rule("the peak rule alone, L = 4096 / 1024", rule4096, longest);
  auto memory = [](const char* what, double peak) {
    std::printf("%-36s %8.1f MiB peak resident memory of mottlex-cli (target <= 64: %s)\n", what, peak,
                peak <= 64 ? "met" : "MISSED");
  };
  memory("plain run", plainPeak);
  memory("--spectrum, L = 256", spectrumPeak);
  memory("--spectrum, L = 4096 (vertical 1024)", longPeak);
  fs::remove_all(folder);
  return 0;
}
