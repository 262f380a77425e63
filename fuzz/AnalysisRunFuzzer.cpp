// Fuzz target: the whole run on arbitrary bytes, through a file as a user
// gives it. Every input must end in the way out the reference reading
// predicts, with that way's log lines; a refused input leaves the pixel store
// and an earlier "resultSD.csv" untouched; an accepted one stores exactly the
// pixel bytes its header points at, or, when streamed, leaves the store alone
// and is measured or ends with the message of the row that failed. Other
// formats must end in one of the run's ways out; bytes of no format, named
// other than *.bmp, are no supported image. Runs are made as the window's
// Execute makes them, so a measured image also brings back its display
// copy, whole; every run also computes the noise power spectra, with a
// segment length taken from the input's size: a measured image has both,
// within the bounds any samples allow, and a refused one none.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/Decoders.h"
#include "Exceptions.h"
#include "FuzzScratch.h"
#include "run/AnalysisRun.h"
#include "RunMessages.h"

namespace fz = mottlex::fuzz;
using fz::Require;

namespace {

constexpr std::int64_t kStreamedPixelsMeasured = std::int64_t{1} << 20;
constexpr char kEarlierResult[] = "earlier result\r\n";

// The grid is as large as the program's; the store is the marked one.
mottlex::TSampleGrid grid;

struct TRecordingReporter : mottlex::TRunReporter {
  std::vector<std::string> log;
  std::vector<std::string> captions;
  int sizeCalls = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  int resultCalls = 0;

  void AddLogLine(const std::string& text) override { log.push_back(text); }
  void SetRunCaption(const std::string& text) override { captions.push_back(text); }
  void ShowImageSize(std::int32_t w, std::int32_t h) override {
    ++sizeCalls;
    width = w;
    height = h;
  }
  void ShowResult(mottlex::TResultSlot, const std::string&) override { ++resultCalls; }
};

void RequireRefused(const TRecordingReporter& reporter, const fz::TReferenceLayout& expected) {
  const mottlex::TOutcomeReport report = mottlex::ReportOf(expected.outcome);
  std::vector<std::string> log{"I am working..."};
  if (report.emptyLineFirst) log.push_back("");
  log.push_back(report.message);
  Require(reporter.log == log, "a refused input logs its own message");
  const bool showsSize = report.showsSize && expected.sizeKnown;
  Require(reporter.sizeCalls == (showsSize ? 1 : 0), "the size is shown exactly when it was read");
  if (showsSize) Require(reporter.width == expected.width && reporter.height == expected.height, "size shown");
  Require(reporter.resultCalls == 0, "a refused input shows no result");
  Require(fz::MarkedStoreIsUntouched(expected), "a refused input leaves the pixel store untouched");
  Require(fz::ReadResult() == kEarlierResult, "a refused input keeps the earlier result file");
}

// What a run may log about the image before its outcome.
bool IsImageNote(const std::string& line) {
  return line == mottlex::RunText::kFirstPageOnly || line == mottlex::RunText::kPaletteIndices ||
         line == mottlex::RunText::kSignedSamples;
}

bool OnlyNotesAfterTheStart(const std::vector<std::string>& log) {
  for (std::size_t i = 1; i < log.size(); ++i) {
    if (!IsImageNote(log[i])) return false;
  }
  return true;
}

void RequireMeasured(const TRecordingReporter& reporter, bool invalidOp, const fz::TReferenceLayout& expected) {
  Require(reporter.sizeCalls == 1 && reporter.width == expected.width && reporter.height == expected.height,
          "an accepted input shows its size");
  const std::int64_t pixels = std::int64_t{expected.width} * expected.height;
  const bool tooSmall = expected.width < 11 || expected.height < 11;
  if (invalidOp) {
    Require(tooSmall, "only images below 11 x 11 end with the invalid-operation error");
    Require(OnlyNotesAfterTheStart(reporter.log),
            "the invalid-operation error ends the log after the start line and the image's notes");
    return;
  }
  Require(pixels >= 2, "an image of fewer than two pixels cannot be measured");
  const std::string last = reporter.log.back();
  Require(last == "Success!!" || last == "This image has no noise.", "an accepted input is measured");
  Require(last != "Success!!" || !tooSmall, "an image below 11 x 11 with noise cannot succeed");
  Require(reporter.resultCalls == 4, "four result fields are shown");
}

// A streamed image shows its size first; a row that fails (corrupt RLE8, a
// colour or translucent pixel, data cut short) ends the run with that row's
// message.
void RequireStreamed(const TRecordingReporter& reporter, bool invalidOp, const fz::TReferenceLayout& expected) {
  Require(fz::MarkedStoreIsUntouched(expected), "a streamed input leaves the pixel store untouched");
  const std::string& last = reporter.log.back();
  if (invalidOp || last == "Success!!" || last == "This image has no noise.") {
    RequireMeasured(reporter, invalidOp, expected);
    return;
  }
  bool rowMessage = false;
  for (const mottlex::TLoadOutcome outcome :
       {mottlex::TLoadOutcome::CorruptRle, mottlex::TLoadOutcome::NotEightBit, mottlex::TLoadOutcome::InputTruncated,
        mottlex::TLoadOutcome::CorruptImage, mottlex::TLoadOutcome::Transparent}) {
    rowMessage = rowMessage || last == mottlex::ReportOf(outcome).message;
  }
  Require(rowMessage, "a streamed input that is not measured ends with a row's message");
  Require(reporter.sizeCalls == 1 && reporter.width == expected.width && reporter.height == expected.height,
          "a streamed input shows its size");
  Require(reporter.resultCalls == 0, "a failed row shows no result");
  Require(fz::ReadResult() == kEarlierResult, "a failed row keeps the earlier result file");
}

// Lines of "resultSD.csv", each ending in CR LF; -1 when it is not so made.
int ResultLines(const std::string& text) {
  int lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) return -1;
    start = end + 2;
  }
  return lines;
}

bool IsLoadMessage(const std::string& text) {
  for (int value = 0; value < static_cast<int>(mottlex::TLoadOutcome::Loaded); ++value) {
    const auto outcome = static_cast<mottlex::TLoadOutcome>(value);
    if (outcome != mottlex::TLoadOutcome::Loaded && mottlex::ReportOf(outcome).message == text) return true;
  }
  return false;
}

// PNG, TIFF, PNM and JPEG have no reference reading here (their row targets
// check the samples); the run must still end in one of its ways out: measured
// with a whole result file, too small, or refused with a message of the table
// and the earlier result file kept.
void RequireAnyWayOut(const TRecordingReporter& reporter, bool invalidOp) {
  if (invalidOp) {
    Require(reporter.sizeCalls == 1 && (reporter.width < 11 || reporter.height < 11),
            "only a shown image below 11 x 11 ends with the invalid-operation error");
    return;
  }
  const std::string& last = reporter.log.back();
  const std::string result = fz::ReadResult();
  if (last == "Success!!" || last == "This image has no noise.") {
    Require(reporter.sizeCalls == 1 && reporter.resultCalls == 4, "a measured image shows its size and results");
    Require(ResultLines(result) == (last == "Success!!" ? 23 : 1), "a measured image writes its whole file");
    return;
  }
  Require(IsLoadMessage(last), "a refused input ends with a message of the table");
  Require(reporter.sizeCalls <= 1 && reporter.resultCalls == 0, "a refused input shows no result");
  Require(result == kEarlierResult, "a refused input keeps the earlier result file");
}

// A measured image comes back with the window's picture of it: the whole
// image, every pixel of the copy filled.
void RequireDisplayCopy(const TRecordingReporter& reporter, const mottlex::TNoiseProfile& profile) {
  if (!profile.measured) return;
  Require(profile.display != nullptr, "a measured image has its display copy");
  const mottlex::TDisplayCopy& copy = *profile.display;
  Require(copy.imageWidth == reporter.width && copy.imageHeight == reporter.height,
          "the display copy is of the image shown");
  Require(copy.samples.size() == std::size_t(copy.width) * std::size_t(copy.height) &&
              std::max(copy.width, copy.height) <= mottlex::kDisplayLongSide,
          "the display copy holds its pixels and no more than the longest side allows");
  Require(copy.lowest <= copy.highest && copy.highest <= copy.maxValue, "the display copy's extremes are samples");
}

// One direction's spectrum: L bins within the side, every power a finite
// non-negative number, the mean variance no more than samples of 0..maxValue
// can have, each peak a component of bins 2..L/2 with a share of it,
// standing the minimum excess over a finite background.
void RequireDirection(const mottlex::TDirectionSpectrum& spectrum, std::int32_t side, double maxValue) {
  const int length = spectrum.segmentLength;
  Require(length >= 1 && length <= side && length <= mottlex::kMaxSegmentLength, "the segment fits the side");
  Require(spectrum.segments >= 1, "a measured image has segments");
  Require(spectrum.power.size() == static_cast<std::size_t>(length / 2 + 1), "one power per bin 0..L/2");
  for (double power : spectrum.power) Require(std::isfinite(power) && power >= 0, "powers are finite, not negative");
  Require(spectrum.MeanVariance() <= maxValue * maxValue / 4 * (1 + 1e-9), "no more variance than samples allow");
  Require(spectrum.peaks.size() <= 5, "at most five peaks");
  for (const mottlex::TSpectrumPeak& peak : spectrum.peaks) {
    Require(peak.firstBin >= 2 && peak.firstBin <= peak.bin && peak.bin <= peak.lastBin && peak.lastBin <= length / 2,
            "a peak's bins lie within the spectrum");
    Require(peak.varianceShare > 0 && peak.varianceShare <= 1 + 1e-9, "a peak holds a share of the variance");
    Require(std::isfinite(peak.excessDb) && peak.excessDb >= 10 * std::log10(mottlex::TPeakSettings{}.ratio) - 1e-9,
            "a peak stands at least the minimum excess over its background");
    Require(peak.frequency * length >= peak.firstBin - 1e-9 && peak.frequency * length <= peak.lastBin + 1e-9,
            "a peak's frequency lies within its bins");
  }
  Require(spectrum.background.size() == spectrum.power.size(), "one background per bin");
  for (double background : spectrum.background) {
    Require(std::isfinite(background) && background >= 0, "backgrounds are finite, not negative");
  }
}

void RequireSpectrum(const mottlex::TNoiseProfile& profile, bool measured, double maxValue) {
  if (!measured) {
    Require(!profile.spectrum, "a run that is not measured gives no spectrum");
    return;
  }
  Require(profile.spectrum.has_value(), "a measured image has its spectrum");
  RequireDirection(profile.spectrum->vertical, profile.height, maxValue);
  RequireDirection(profile.spectrum->horizontal, profile.width, maxValue);
  Require(std::int64_t{profile.spectrum->vertical.segmentLength} * profile.width <= mottlex::kMaxVerticalBlockSamples,
          "the vertical block stays bounded");
}

bool Measured(const TRecordingReporter& reporter) {
  return reporter.log.back() == "Success!!" || reporter.log.back() == "This image has no noise.";
}

// Runs the analysis on the scratch input `name` as the window's Execute does
// (the profile and the display copy too), with the spectra (the segment
// length from `size`); true when it ended with the invalid-operation error.
bool RunOnInput(TRecordingReporter& reporter, std::size_t size, mottlex::TNoiseProfile& profile,
                const char* name = fz::kInputName) {
  try {
    mottlex::TRunOptions options;
    options.store = &fz::MarkedStore();
    options.grid = &grid;
    options.profile = &profile;
    options.displayCopy = true;
    options.profileLags = mottlex::kResultLags;
    options.spectrum = mottlex::TSpectrumSettings{static_cast<int>(16 + size % 48), {}};
    mottlex::RunAnalysis(name, reporter, options);
  } catch (const mottlex::EInvalidOp&) {
    return true;
  }
  RequireDisplayCopy(reporter, profile);
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fz::EnterScratchFolder();
  return 0;
}

// Bytes of no format under a name that is not *.bmp: refused as no
// supported image, the earlier result file kept.
void RequireUnsupportedUnderOtherName(const std::uint8_t* data, std::size_t size) {
  fz::WriteScratchFile(fz::kOtherInputName, data, size);
  fz::WriteScratchFile(fz::kResultName, kEarlierResult, sizeof kEarlierResult - 1);
  TRecordingReporter reporter;
  mottlex::TNoiseProfile profile;
  Require(!RunOnInput(reporter, size, profile, fz::kOtherInputName), "an unknown file raises no error");
  Require(!profile.spectrum, "an unknown file gives no spectrum");
  const std::string message = mottlex::ReportOf(mottlex::TLoadOutcome::NotSupportedImage).message;
  Require(reporter.log == std::vector<std::string>{"I am working...", message}, "an unknown file is no supported image");
  Require(reporter.sizeCalls == 0 && reporter.resultCalls == 0, "an unknown file shows nothing");
  Require(fz::ReadResult() == kEarlierResult, "an unknown file keeps the earlier result file");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const mottlex::TImageFormat format = mottlex::SniffImageFormat(data, size);
  if (format == mottlex::TImageFormat::Unknown) RequireUnsupportedUnderOtherName(data, size);
  // Unknown bytes under the name input.bmp go to the bitmap loader, whose
  // refusal the reference reading predicts.
  if (format != mottlex::TImageFormat::Bitmap && format != mottlex::TImageFormat::Unknown) {
    fz::WriteScratchFile(fz::kInputName, data, size);
    fz::WriteScratchFile(fz::kResultName, kEarlierResult, sizeof kEarlierResult - 1);
    TRecordingReporter reporter;
    mottlex::TNoiseProfile profile;
    const bool invalidOp = RunOnInput(reporter, size, profile);
    Require(reporter.captions == std::vector<std::string>{"Working", "Execute"}, "every run ends idle");
    RequireAnyWayOut(reporter, invalidOp);
    RequireSpectrum(profile, !invalidOp && Measured(reporter), 65535);
    return 0;
  }
  const fz::TReferenceLayout expected = fz::ReferenceLayoutOf(data, size, size);
  // A few bytes of RLE8 can declare two billion pixels, which the run then
  // measures for seconds; the row target reads such images within a budget.
  if (expected.streamed && std::int64_t{expected.width} * expected.height > kStreamedPixelsMeasured) return 0;
  fz::WriteScratchFile(fz::kInputName, data, size);
  fz::WriteScratchFile(fz::kResultName, kEarlierResult, sizeof kEarlierResult - 1);
  fz::RepaintMarkedStore();

  TRecordingReporter reporter;
  mottlex::TNoiseProfile profile;
  const bool invalidOp = RunOnInput(reporter, size, profile);
  Require(!reporter.log.empty() && reporter.log.front() == "I am working...", "every run starts its log");
  Require(reporter.captions == std::vector<std::string>{"Working", "Execute"}, "every run ends idle");
  RequireSpectrum(profile, !invalidOp && Measured(reporter), 255);
  if (expected.outcome != mottlex::TLoadOutcome::Loaded) {
    Require(!invalidOp, "a refused input raises no error");
    RequireRefused(reporter, expected);
    return 0;
  }
  if (expected.streamed) {
    RequireStreamed(reporter, invalidOp, expected);
    return 0;
  }
  fz::RequireStoredFromFile(data, expected);
  RequireMeasured(reporter, invalidOp, expected);
  return 0;
}
