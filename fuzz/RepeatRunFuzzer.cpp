// Fuzz target: a run on repeat scans, two to four files of arbitrary bytes
// (RepeatInput.h). Whatever the files, the run ends in one of its ways out.
// Measured: the first scan's log, fields and result file are exactly those
// of a run on it alone, and the split holds together (the temporal variance
// never below zero, the total the sum of its parts as shown, identical scans
// without temporal noise). Refused: the run's last line is the split's message, and
// the earlier "resultSD.csv" is kept byte for byte.
#include <cstdint>
#include <string>
#include <vector>

#include "decode/Decoders.h"
#include "Exceptions.h"
#include "FuzzScratch.h"
#include "ReferenceLayout.h"
#include "RepeatInput.h"
#include "run/AnalysisRun.h"
#include "run/RepeatAnalysis.h"
#include "RunMessages.h"

namespace fz = mottlex::fuzz;
using fz::Require;

namespace {

constexpr char kEarlierResult[] = "earlier result\r\n";
constexpr std::int64_t kStreamedPixelsMeasured = std::int64_t{1} << 20;

struct TRecordingReporter : mottlex::TRunReporter {
  std::vector<std::string> calls;
  void AddLogLine(const std::string& text) override { calls.push_back("log " + text); }
  void SetRunCaption(const std::string& text) override { calls.push_back("caption " + text); }
  void ShowImageSize(std::int32_t w, std::int32_t h) override {
    calls.push_back("size " + std::to_string(w) + " " + std::to_string(h));
  }
  void ShowResult(mottlex::TResultSlot slot, const std::string& text) override {
    calls.push_back("result " + std::to_string(static_cast<int>(slot)) + " " + text);
  }
};

struct TOutcome {
  std::vector<std::string> calls;
  std::string result;
  bool invalidOp = false;
  mottlex::TRunEnd end = mottlex::TRunEnd::Failed;
};

template <class TStart>
TOutcome Run(const TStart& start) {
  fz::WriteScratchFile(fz::kResultName, kEarlierResult, sizeof kEarlierResult - 1);
  TRecordingReporter reporter;
  TOutcome outcome;
  try {
    outcome.end = start(reporter);
  } catch (const mottlex::EInvalidOp&) {
    outcome.invalidOp = true;
  }
  outcome.calls = reporter.calls;
  outcome.result = fz::ReadResult();
  return outcome;
}

// A first scan whose few bytes declare a huge streamed bitmap would be
// measured for seconds; the row targets read such images within a budget.
bool TooLongToMeasure(const fz::TScanBytes& scan) {
  if (scan.empty() || mottlex::SniffImageFormat(scan.data(), scan.size()) != mottlex::TImageFormat::Bitmap) {
    return false;
  }
  const fz::TReferenceLayout layout = fz::ReferenceLayoutOf(scan.data(), scan.size(), scan.size());
  return layout.streamed && std::int64_t{layout.width} * layout.height > kStreamedPixelsMeasured;
}

void RequireSplitHoldsTogether(const mottlex::TRepeatProfile& split, const std::vector<fz::TScanBytes>& scans) {
  Require(split.measured, "a measured first scan comes with its split");
  Require(split.means.size() == scans.size(), "a mean for every scan");
  Require(sgn(split.temporal.square) >= 0, "the temporal variance is never below zero");
  const mottlex::TExactRational shownFixed = split.fixed.BelowZero() ? mottlex::TExactRational(0) : split.fixed.square;
  Require(split.total.square == split.temporal.square + shownFixed, "the total is the sum of its parts as shown");
  Require(split.total.square >= split.temporal.square, "the total never reads below the temporal SD");
  bool identical = true;
  for (const fz::TScanBytes& scan : scans) identical = identical && scan == scans.front();
  if (identical) {
    Require(sgn(split.temporal.square) == 0 && split.largestPixelDifference == 0,
            "identical scans have no temporal noise");
  }
  for (const mottlex::TRepeatLag& lag : split.lags) {
    Require(sgn(lag.vertical.temporal.square) >= 0 && sgn(lag.horizontal.temporal.square) >= 0,
            "no temporal lag variance below zero");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<fz::TScanBytes> scans = fz::SplitRepeatInput(data, size);
  if (scans.empty() || TooLongToMeasure(scans.front())) return 0;
  std::vector<std::string> paths;
  for (std::size_t k = 0; k < scans.size(); ++k) {
    paths.push_back("scan" + std::to_string(k + 1) + ".img");
    fz::WriteScratchFile(paths.back().c_str(), scans[k].data(), scans[k].size());
  }

  mottlex::TRepeatProfile split;
  const TOutcome repeat = Run([&](mottlex::TRunReporter& reporter) {
    return mottlex::RunRepeatAnalysis(paths, reporter, split).end;
  });
  Require(repeat.calls.size() >= 3 && repeat.calls.front() == "log I am working..." &&
              repeat.calls[1] == "caption Working" && repeat.calls.back() == "caption Execute",
          "every run starts its log and ends idle");
  if (repeat.invalidOp) {
    Require(!split.measured && split.message == mottlex::RunText::kTooSmall, "the error's message is the split's");
    return 0;
  }
  if (repeat.end == mottlex::TRunEnd::Failed) {
    Require(!split.measured, "a refused run has no split");
    Require(repeat.calls[repeat.calls.size() - 2] == "log " + split.message, "the split says why it has no figures");
    Require(repeat.result == kEarlierResult, "a refused run keeps the earlier result file");
    return 0;
  }
  const TOutcome alone =
      Run([&](mottlex::TRunReporter& reporter) { return mottlex::RunAnalysis(paths[0], reporter).end; });
  Require(!alone.invalidOp && alone.end == repeat.end, "the first scan ends as it ends alone");
  Require(repeat.calls == alone.calls, "the first scan's log and fields are those of a run on it alone");
  Require(repeat.result == alone.result, "the first scan's result file is that of a run on it alone");
  RequireSplitHoldsTogether(split, scans);
  return 0;
}
