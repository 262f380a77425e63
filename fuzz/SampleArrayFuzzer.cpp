// Fuzz target: arrays of samples in memory (the Python module's arrays),
// every layout the reader takes, through the whole run. The opening must
// refuse exactly the sizes and sample forms no file could have; a sample
// above 2^bits - 1 must fail the run, never be measured; a measured array
// must hold the sums of its own samples, summed one by one here, and give
// the result file of the same samples laid out row after row.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "ArrayInput.h"
#include "Exceptions.h"
#include "ReferenceLayout.h"
#include "run/AnalysisRun.h"
#include "RunMessages.h"

namespace fz = mottlex::fuzz;
using fz::Require;
using mottlex::TLoadOutcome;

namespace {

// Larger arrays (steady ones) are opened, not measured: their reading is the
// row targets' ground.
constexpr std::int64_t kPixelsMeasured = std::int64_t{1} << 20;

mottlex::TGrayImage store;

struct TQuiet : mottlex::TRunReporter {
  void AddLogLine(const std::string&) override {}
  void SetRunCaption(const std::string&) override {}
  void ShowImageSize(std::int32_t, std::int32_t) override {}
  void ShowResult(mottlex::TResultSlot, const std::string&) override {}
};

struct TRun {
  mottlex::TRunResult result;
  bool invalidOp = false;
  std::string text;
  mottlex::TNoiseProfile profile;
};

std::unique_ptr<TRun> Run(const mottlex::TSampleArray& array) {
  auto run = std::make_unique<TRun>();
  TQuiet reporter;
  mottlex::TRunOptions options;
  options.resultFile = "";
  options.resultText = &run->text;
  options.store = &store;
  options.profile = &run->profile;
  const auto source = mottlex::TImageSource::InMemory([array] { return mottlex::OpenSampleArray(array); }, "array");
  try {
    run->result = mottlex::RunAnalysis(source, reporter, options);
  } catch (const mottlex::EInvalidOp&) {
    run->invalidOp = true;
  }
  return run;
}

TLoadOutcome ExpectedOpening(const mottlex::TSampleArray& array) {
  if (array.columns > 65535) return TLoadOutcome::WidthTooLarge;
  if (array.rows > 65535) return TLoadOutcome::HeightTooLarge;
  if (array.rows * array.columns > 2147483647) return TLoadOutcome::TooManyPixels;
  const bool sampleForm = array.sampleBytes == 1 || array.sampleBytes == 2;
  if (!sampleForm || array.bits < 1 || array.bits > 8 * array.sampleBytes) return TLoadOutcome::UnsupportedSamples;
  return TLoadOutcome::Loaded;
}

void RequireOwnSums(const TRun& run, const fz::TLaidOutArray& laid) {
  const std::int64_t pixels = laid.array.rows * laid.array.columns;
  mottlex::TExactSum sum = 0, squares = 0;
  for (std::int64_t i = 0; i < pixels; ++i) {
    const mottlex::TExactSum sample = laid.samples.empty() ? laid.memory[0] : laid.samples[static_cast<std::size_t>(i)];
    sum += sample;
    squares += sample * sample;
  }
  Require(run.profile.sums != nullptr, "a measured array's profile holds its sums");
  Require(run.profile.sums->overall.count == pixels, "every sample counted once");
  Require(run.profile.sums->overall.sum == sum && run.profile.sums->overall.sumOfSquares == squares,
          "the sums are those of the array's own samples");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::TLaidOutArray laid;
  if (!fz::DecodeArrayInput(data, size, laid)) return 0;
  const mottlex::TSampleArray& array = laid.array;
  const mottlex::TLoadResult opened = mottlex::OpenSampleArray(array);
  Require(opened.outcome == ExpectedOpening(array), "an array is refused exactly when no file could be it");
  if (opened.outcome != TLoadOutcome::Loaded) {
    Require(opened.rows == nullptr, "a refused array has no rows");
    return 0;
  }
  const mottlex::TImageInfo& info = opened.rows->Info();
  Require(info.width == array.columns && info.height == array.rows && info.bitsPerSample == array.bits &&
              info.maxValue == (1u << array.bits) - 1 && !info.bottomUp && !info.mirrored,
          "the rows describe the array: its size, bits and order");
  if (array.rows * array.columns > kPixelsMeasured) return 0;

  const std::unique_ptr<TRun> run = Run(array);
  const std::uint16_t largest = laid.samples.empty() ? laid.memory[0]
                                                     : *std::max_element(laid.samples.begin(), laid.samples.end());
  if (!laid.samples.empty() || array.rows * array.columns > 0) {
    if (largest > info.maxValue && array.rows * array.columns > 0) {
      Require(!run->invalidOp && run->result.load == TLoadOutcome::SampleAboveBits,
              "a sample above the bits fails the run");
      Require(run->text.empty(), "a failed run writes no result");
      return 0;
    }
  }
  if (run->invalidOp) {
    Require(array.rows < 11 || array.columns < 11, "only an array under 11 x 11 ends in the invalid operation");
    return 0;
  }
  Require(run->result.end != mottlex::TRunEnd::Failed, "an array within its bits is measured");
  RequireOwnSums(*run, laid);
  if (laid.samples.empty()) return 0;
  // The same samples row after row: the same result file.
  mottlex::TSampleArray rowsFirst = array;
  rowsFirst.first = laid.samples.data();
  rowsFirst.sampleBytes = 2;
  rowsFirst.rowStep = 2 * array.columns;
  rowsFirst.columnStep = 2;
  Require(Run(rowsFirst)->text == run->text, "every layout gives the result file of the same samples");
  return 0;
}
