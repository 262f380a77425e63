// One process runs the analysis 1,000 times, alternating large and small
// images and failures, the way a long session at the window does. Every run
// must print and write exactly what a fresh mottlex-cli process does with the
// same input, and the process must not grow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "BitmapWriter.h"
#include "CliProcess.h"
#include "ConsoleReporter.h"
#include "Exceptions.h"
#include "ProcessMemory.h"
#include "run/AnalysisRun.h"
#include "RunExpectations.h"
#include "TempFolder.h"

namespace mottlex::robustness {
namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 1000;
constexpr std::uint64_t kHeapSlack = 64 * 1024;            // allocator bookkeeping
constexpr std::uint64_t kResidentSlack = 4 * 1024 * 1024;  // page-granular noise

// What one run shows: standard output and error as mottlex-cli prints them,
// and the result file left behind.
struct TRunRecord {
  std::string standardOutput;
  std::string standardError;
  std::string resultFile;

  bool operator==(const TRunRecord&) const = default;
};

struct TInput {
  std::string name;
  std::string path;
  TRunRecord fresh;  // from a fresh mottlex-cli process
};

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<std::uint8_t> Uniform(std::int32_t width, std::int32_t height) {
  return EncodeBitmap(GrayBitmap(width, height, [](std::int32_t, std::int32_t) { return std::uint8_t{255}; }));
}

std::vector<std::uint8_t> TopDown(std::int32_t width, std::int32_t height) {
  TBitmapRecipe recipe = NoisyBitmap(width, height, 7);
  recipe.topDown = true;
  return EncodeBitmap(recipe);
}

// The same run in this process, through the program's own image store and
// sample grid, printed as mottlex-cli prints it.
TRunRecord RunInProcess(const std::string& path) {
  testing::WriteAllText("resultSD.csv", kEarlierResult);
  std::ostringstream out;
  std::ostringstream err;
  TConsoleReporter reporter(out);
  try {
    RunAnalysis(path, reporter);
  } catch (const EInvalidOp& error) {
    err << "mottlex-cli: " << error.Message() << '\n';
  }
  reporter.PrintFields();
  return {out.str(), err.str(), ReadResultFile(".")};
}

TRunRecord RunFreshProcess(const std::string& path) {
  const testing::TTempFolder folder;
  testing::WriteAllText(folder / "resultSD.csv", kEarlierResult);
  const TCliRun run = RunCli(path, folder.Path());
  return {run.standardOutput, run.standardError, ReadResultFile(folder.Path())};
}

class EnduranceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto largeNoisy = EncodeBitmap(NoisyBitmap(2000, 2000, 3));
    Add(large_, "large noisy 2000 x 2000", largeNoisy);
    Add(large_, "large uniform 1900 x 1922", Uniform(1900, 1922));
    Add(large_, "large cut in a middle row", Cut(largeNoisy, largeNoisy.size() / 2));
    Add(small_, "small noisy 64 x 48", EncodeBitmap(NoisyBitmap(64, 48, 5)));
    Add(small_, "not a bitmap", {'G', 'I', 'F', '8', '9', 'a', 0, 0});
    Add(small_, "smallest measurable 11 x 11", EncodeBitmap(NoisyBitmap(11, 11, 9)));
    Add(small_, "too small 5 x 100", EncodeBitmap(NoisyBitmap(5, 100, 11)));
    Add(small_, "top-down 30 x 20", TopDown(30, 20));
    Add(small_, "24-bit colour", [] {
      TBitmapRecipe recipe = NoisyBitmap(40, 30);
      recipe.bitsPerPixel = 24;
      recipe.colourPixels = {40 * 20 + 7};
      return EncodeBitmap(recipe);
    }());
    Add(small_, "small uniform 20 x 20", Uniform(20, 20));
    small_.push_back({"missing file", (inputs_ / "missing.bmp").string(), {}});
    small_.back().fresh = RunFreshProcess(small_.back().path);

    ASSERT_EQ(::getcwd(previousDirectory_, sizeof previousDirectory_), previousDirectory_);
    fs::create_directory(work_);
    ASSERT_EQ(::chdir(work_.c_str()), 0);
  }

  void TearDown() override { ASSERT_EQ(::chdir(previousDirectory_), 0); }

  void Add(std::vector<TInput>& inputs, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = inputs_ / ("input" + std::to_string(small_.size() + large_.size()) + ".bmp");
    testing::WriteAllBytes(path, bytes);
    inputs.push_back({name, path.string(), RunFreshProcess(path.string())});
  }

  // Every tenth run is large; the others cycle through small images and
  // failures.
  const TInput& InputOfRun(int run) const {
    if (run % 10 == 0) return large_[static_cast<std::size_t>(run / 10) % large_.size()];
    return small_[static_cast<std::size_t>(run) % small_.size()];
  }

  const testing::TTempFolder inputs_;
  const fs::path work_ = inputs_ / "work";
  std::vector<TInput> large_;
  std::vector<TInput> small_;
  char previousDirectory_[4096] = {};
};

// The fresh-process records cover every way out, so the loop below compares
// more than one kind of run.
void ExpectEveryKindOfRunEnd(const std::vector<TInput>& inputs) {
  std::string logs;
  for (const TInput& input : inputs) {
    logs += input.fresh.standardOutput.substr(0, input.fresh.standardOutput.find("Image Size X"));
  }
  for (const std::string& message : {Message::kSuccess, Message::kNoNoise, Message::kTruncated, Message::kNotBitmap,
                                     Message::kNotEightBit, Message::kInputNotOpened}) {
    EXPECT_NE(logs.find(message), std::string::npos) << message;
  }
  EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(),
                          [](const TInput& input) { return !input.fresh.standardError.empty(); }));
}

TEST_F(EnduranceTest, ThousandRunsMatchFreshProcessesAndMemoryStaysFlat) {
  std::vector<TInput> all = large_;
  all.insert(all.end(), small_.begin(), small_.end());
  ExpectEveryKindOfRunEnd(all);

  // The first cycle touches everything a run ever touches: both matrices in
  // full, the allocator's pools, the stream buffers.
  const int warmUpRuns = static_cast<int>(10 * large_.size());
  std::uint64_t heapAfterWarmUp = 0;
  std::uint64_t residentAfterWarmUp = 0;
  std::uint64_t heapPeak = 0;
  std::uint64_t residentPeak = 0;

  for (int run = 0; run < kRuns; ++run) {
    const TInput& input = InputOfRun(run);
    const TRunRecord record = RunInProcess(input.path);
    ASSERT_EQ(record, input.fresh) << "run " << run << " on " << input.name
                                   << " differs from a fresh process; it printed:\n"
                                   << record.standardOutput << record.standardError;
    if (run + 1 == warmUpRuns) {
      heapAfterWarmUp = LiveHeapBytes();
      residentAfterWarmUp = PeakResidentBytes();
    } else if (run + 1 > warmUpRuns) {
      heapPeak = std::max(heapPeak, LiveHeapBytes());
      residentPeak = PeakResidentBytes();
    }
  }

  RecordProperty("heap_after_warm_up", std::to_string(heapAfterWarmUp));
  RecordProperty("heap_peak", std::to_string(heapPeak));
  RecordProperty("resident_after_warm_up", std::to_string(residentAfterWarmUp));
  RecordProperty("resident_peak", std::to_string(residentPeak));
  EXPECT_LE(heapPeak, heapAfterWarmUp + kHeapSlack) << "heap grew from " << heapAfterWarmUp;
  if (ResidentSizeIsMeaningful()) {
    EXPECT_LE(residentPeak, residentAfterWarmUp + kResidentSlack) << "peak resident size grew from " << residentAfterWarmUp;
  }
}

}  // namespace
}  // namespace mottlex::robustness
