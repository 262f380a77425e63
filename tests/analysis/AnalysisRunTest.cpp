// Whole runs through files: every way out, with the reporter's conversation
// in order and the state of "resultSD.csv".
#include "run/AnalysisRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "Exceptions.h"
#include "Fixtures.h"
#include "PictureFiles.h"
#include "RecordingReporter.h"
#include "ScratchDevices.h"
#include "run/RunThreads.h"
#include "stats/ThreadedNoiseSums.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using ::testing::ElementsAreArray;
using testing::ReadWholeFile;
using testing::TRecordingReporter;
using testing::TScratchDirectory;
using Calls = std::vector<std::string>;

// Each case writes this into resultSD.csv before its run, so reading it back unchanged proves that
// a failed run left the user's last result alone.
const std::string kEarlierResult = "earlier result\r\n";
// What a case's preparation returns when the device node it needs cannot be
// made here (not root): the case is left out, and the test says so.
const std::string kNoDeviceHere = "\n(no device node here)";

// Puts the opening log line and both captions around a case's own calls. The comparison goes by
// position and length, so the idle caption has to come last on failed runs too.
Calls Framed(const Calls& middle) {
  Calls calls = {"log I am working...", "caption Working"};
  calls.insert(calls.end(), middle.begin(), middle.end());
  calls.push_back("caption Execute");
  return calls;
}

// Cuts an encoded bitmap to its first bytes. A 100 x 20 image cut to 2000 bytes has 2000 - 1078 =
// 922 bytes of pixels, nine rows of 100 and part of a tenth. A length above the file's own would
// append zeros instead.
std::vector<std::uint8_t> Truncated(const TBitmapRecipe& recipe, std::size_t keep) {
  std::vector<std::uint8_t> bytes = EncodeBitmap(recipe);
  bytes.resize(keep);
  return bytes;
}

// Works on its own copy of the recipe, so a table entry can state a change inline.
TBitmapRecipe With(TBitmapRecipe recipe, const std::function<void(TBitmapRecipe&)>& change) {
  change(recipe);
  return recipe;
}

// One way for a run to end: how to set it up and what must be seen afterwards.
struct TWayOut {
  const char* name;
  // Called once the folder holds the earlier result, which it may replace; kNoDeviceHere in place
  // of a path drops the case.
  std::function<std::string(const TScratchDirectory&)> prepare;  // returns the path
  // The calls between the opening pair and the idle caption, which Framed adds.
  Calls middle;
  TRunEnd end;
  // Only true is checked; with false nothing is asserted about the file.
  bool keepsEarlierResult;
};

std::string Bitmap(const TScratchDirectory& folder, const TBitmapRecipe& recipe) {
  return folder.WriteBitmap("in.bmp", recipe);
}

TEST(AnalysisRun, EveryWayOutReportsInOrder) {
  const std::string notBitmap = "Error：bmp file ではありません。";
  const std::string truncated = "I can not read the whole input file.";
  const TWayOut cases[] = {
      {"empty path", [](auto&) { return std::string(); },
       {"log ", "log I can not open an input file."}, TRunEnd::Failed, true},
      {"missing file", [](auto&) { return std::string("nowhere/none.bmp"); },
       {"log ", "log I can not open an input file."}, TRunEnd::Failed, true},
      {"a folder", [](auto& f) { return f.Path(); }, {"log ", "log I can not open an input file."}, TRunEnd::Failed,
       true},
      {"text file", [](auto& f) { return f.WriteFile("in.bmp", {'a', 'b', 'c'}); },
       {"log " + notBitmap}, TRunEnd::Failed, true},
      {"cut in the headers", [](auto& f) { return f.WriteFile("in.bmp", Truncated(NoisyBitmap(20, 20), 30)); },
       {"log ", "log " + truncated}, TRunEnd::Failed, true},
      {"cut in the pixel rows", [](auto& f) { return f.WriteFile("in.bmp", Truncated(NoisyBitmap(100, 20), 2000)); },
       {"size 100 20", "log ", "log " + truncated}, TRunEnd::Failed, true},
      {"width 65536", [](auto& f) { return f.WriteFile("in.bmp", testing::BitmapClaimingSize(65536, 10)); },
       {"log 横のサイズが大きすぎます。65535 ピクセル以下のみサポートしています。"}, TRunEnd::Failed, true},
      {"height 65536", [](auto& f) { return f.WriteFile("in.bmp", testing::BitmapClaimingSize(640, 65536)); },
       {"size 640 65536", "log 縦のサイズが大きすぎます。65535 ピクセル以下のみサポートしています。"}, TRunEnd::Failed,
       true},
      {"24-bit colour",
       [](auto& f) {
         // The header checks accept 24 bits, so this refusal has to come from the pixels. The one
         // listed is 640 * 300 + 9 = 192009, column 9 of row 300, which a look at the first rows
         // alone would not reach.
         return Bitmap(f, With(NoisyBitmap(640, 480), [](auto& s) {
                         s.bitsPerPixel = 24;
                         s.colourPixels = {640 * 300 + 9};
                       }));
       },
       {"size 640 480", "log Error：256mode bmp file ではありません。"}, TRunEnd::Failed, true},
      {"compressed", [](auto& f) { return Bitmap(f, With(NoisyBitmap(64, 48), [](auto& s) { s.compression = 2; })); },
       {"size 64 48", "log Error：圧縮された bmp file には対応していません。"}, TRunEnd::Failed, true},
      {"result file cannot be opened",
       [](auto& f) {
         ::unlink("resultSD.csv");
         ::mkdir("resultSD.csv", 0700);
         // The directory now standing under the result file's name makes opening it for writing
         // fail even for root. The earlier file had to be unlinked first, since mkdir fails on a
         // name in use.
         return Bitmap(f, testing::VerticalStripes());
       },
       {"size 12 11", "log ", "log I can not open an output file."}, TRunEnd::Failed, false},
      {"disk full",
       [](auto& f) {
         ::unlink("resultSD.csv");
         // The result name is then linked to this device, which can be opened but refuses the
         // data, so the run reports a failed write and not a failed open.
         if (!testing::MakeDeviceNode("full", testing::TDeviceKind::Full)) return kNoDeviceHere;
         ::symlink("full", "resultSD.csv");
         return Bitmap(f, testing::VerticalStripes());
       },
       {"size 12 11", "log ", "log I can not write an output file."}, TRunEnd::Failed, false},
      {"no noise", [](auto& f) { return Bitmap(f, testing::Uniform(30, 20, 77)); },
       {"size 30 20", "log This image has no noise.", "result HorizontalLag1 NA", "result HorizontalLag2 NA",
        "result VerticalLag1 NA", "result VerticalLag2 NA"},
       TRunEnd::NoNoise, false},
      {"success", [](auto& f) { return Bitmap(f, testing::VerticalStripes()); },
       {"size 12 11", "result VerticalLag1 0", "result VerticalLag2 0", "result HorizontalLag1 1.4088",
        "result HorizontalLag2 0", "log ", "log Success!!"},
       TRunEnd::Measured, false},
      {"top-down success", [](auto& f) { return Bitmap(f, With(testing::VerticalStripes(), [](auto& s) { s.topDown = true; })); },
       {"size 12 11", "result VerticalLag1 0", "result VerticalLag2 0", "result HorizontalLag1 1.4088",
        "result HorizontalLag2 0", "log ", "log Success!!"},
       TRunEnd::Measured, false},
  };
  std::string leftOut;
  for (const TWayOut& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps the directory or link that one case puts at resultSD.csv
    // away from the next.
    TScratchDirectory folder;
    // Has to precede the preparation, which in some cases removes this file again.
    folder.WriteFile("resultSD.csv", {kEarlierResult.begin(), kEarlierResult.end()});
    const std::string path = c.prepare(folder);
    if (path == kNoDeviceHere) {
      leftOut += std::string(" \"") + c.name + "\"";
      continue;
    }
    TRecordingReporter reporter;
    EXPECT_EQ(RunAnalysis(path, reporter).end, c.end);
    EXPECT_THAT(reporter.calls, ElementsAreArray(Framed(c.middle)));
    // The other cases may leave a directory, a device link or a new result under this name, so
    // their content is not compared.
    if (c.keepsEarlierResult) {
      EXPECT_EQ(ReadWholeFile("resultSD.csv"), kEarlierResult);
    }
  }
  // Skipping comes after the loop, so the remaining cases have run by then, and a failure among
  // them still fails the test.
  if (!leftOut.empty()) GTEST_SKIP() << "no device node can be made here (root only); left out:" << leftOut;
}

// Five columns are too few for the run to finish: it throws EInvalidOp, yet only after reporting
// the size and four results, and the idle caption is still restored on the way out.
TEST(AnalysisRun, TooSmallImageEndsWithTheErrorAndTheIdleCaption) {
  TScratchDirectory folder;
  const std::string path = folder.WriteBitmap("narrow.bmp", NoisyBitmap(5, 100));
  TRecordingReporter reporter;
  EXPECT_THROW(RunAnalysis(path, reporter), EInvalidOp);
  // An assertion, because the indexes below need all eight calls: two opening ones, the size, four
  // results and the closing caption.
  ASSERT_EQ(reporter.calls.size(), 8u);
  EXPECT_EQ(reporter.calls[2], "size 5 100");
  EXPECT_THAT(reporter.calls[3], ::testing::StartsWith("result VerticalLag1 "));
  EXPECT_THAT(reporter.calls[6], ::testing::StartsWith("result HorizontalLag2 "));
  EXPECT_EQ(reporter.calls[7], "caption Execute");
  // The folder started without a result file, so these lines were written by the run that threw.
  EXPECT_EQ(testing::ResultLines().size(), 17u);
}

// Values left from a 2000 x 2000 image would lie beyond the 40 columns and 30 rows of the small
// one. The small image is therefore run once on new matrices and once after the large one, and
// both must agree.
TEST(AnalysisRun, SmallImageAfterLargeGivesWhatAFreshProgramGives) {
  TScratchDirectory folder;
  const std::string large = folder.WriteBitmap("large.bmp", NoisyBitmap(2000, 2000, 21));
  const std::string small = folder.WriteBitmap("small.bmp", NoisyBitmap(40, 30, 22));

  // The options hold plain pointers to these two objects, so they must outlive the run.
  auto freshImage = std::make_unique<TGrayImage>();
  auto freshGrid = std::make_unique<TSampleGrid>();
  TRecordingReporter fresh;
  TRunOptions freshMatrices;
  freshMatrices.store = freshImage.get();
  freshMatrices.grid = freshGrid.get();
  ASSERT_EQ(RunAnalysis(small, fresh, freshMatrices).end, TRunEnd::Measured);
  // Read now, because the next run writes to the same file name.
  const std::string freshFile = ReadWholeFile("resultSD.csv");

  TRecordingReporter first, second;
  // These two runs pass no matrices of their own, and the large one must come first for leftovers
  // to show.
  ASSERT_EQ(RunAnalysis(large, first).end, TRunEnd::Measured);
  ASSERT_EQ(RunAnalysis(small, second).end, TRunEnd::Measured);
  EXPECT_EQ(second.calls, fresh.calls);
  EXPECT_EQ(ReadWholeFile("resultSD.csv"), freshFile);
}

}  // namespace
}  // namespace mottlex

namespace mottlex {
namespace {

// The reporter's conversation and the result file's bytes on 1, 2 and 8
// threads, with the rows' observers (tiles, spectrum, display copy) on, for
// an image measured whole and one whose rows run out partway.
TEST(AnalysisRun, ThreadCountLeavesTheConversationAndTheResult) {
  TScratchDirectory folder;
  // Three full bands and five rows over, so the last band is a short one.
  const std::int32_t width = 600, height = 3 * BandRowsFor(width) + 5;
  const testing::TPicture picture = testing::NoisePicture(width, height, 65535, 12);
  const std::string whole = testing::WritePicture(folder.Path(), "whole.pgm", picture, testing::TPictureFormat::Pgm, 16);
  std::string bytes = ReadWholeFile(whole);
  // Two thirds of 3 bands + 5 rows is 2 bands + 3 rows and a fraction, so the rows run out just
  // after the second band, in the middle of a row.
  bytes.resize(bytes.size() * 2 / 3);
  folder.WriteFile("cut.pgm", {bytes.begin(), bytes.end()});
  for (const std::string& path : {whole, std::string("cut.pgm")}) {
    SCOPED_TRACE(path);
    // Everything a run writes to is created anew here, so no call sees the state of another. The
    // outcome is not looked at: the recorded calls tell how the run ended.
    const auto run = [&](int threads) {
      TRecordingReporter reporter;
      TNoiseProfile profile;
      std::string resultText;
      TRunOptions options;
      options.threads = threads;
      options.profile = &profile;
      options.profileLags = 64;
      options.displayCopy = true;
      // std::get throws if the text was not parsed to a tile size, so a bad setting cannot go
      // unnoticed.
      options.tiles = std::get<TTileSize>(ParseTileSize("100"));
      options.spectrum = TSpectrumSettings{};
      options.resultText = &resultText;
      RunAnalysis(path, reporter, options);
      // Added as a last entry, so that one comparison covers both the calls and the result text.
      reporter.calls.push_back(resultText);
      return reporter.calls;
    };
    const Calls one = run(1);
    EXPECT_EQ(run(2), one);
    EXPECT_EQ(run(8), one);
  }
}

}  // namespace
}  // namespace mottlex

namespace mottlex {
namespace {

// The cap first, then MOTTLEX_THREADS when it is a whole number in range,
// then the processors the process may run on.
TEST(AnalysisRun, RunThreadsTakeTheCapThenTheEnvironment) {
  const char* earlier = std::getenv("MOTTLEX_THREADS");
  // Copied because changing the variable may invalidate the pointer getenv returned.
  const std::string kept = earlier ? earlier : "";
  ::unsetenv("MOTTLEX_THREADS");
  const int processors = RunThreads(std::nullopt);
  EXPECT_GE(processors, 1);
  EXPECT_EQ(RunThreads(3), 3);
  // A cap outside the range is moved to its nearest end, whereas an environment value outside it
  // is ignored.
  EXPECT_EQ(RunThreads(0), 1);
  EXPECT_EQ(RunThreads(1000), kMaxRunThreads);
  // 1 and 256 are the ends of the accepted range; 0, 257, trailing letters and an empty value fall
  // back to the processor count.
  const std::pair<const char*, int> environment[] = {{"5", 5}, {"1", 1}, {"256", 256}, {"0", processors},
                                                     {"257", processors}, {"4x", processors}, {"", processors}};
  for (const auto& [text, threads] : environment) {
    SCOPED_TRACE(text);
    ::setenv("MOTTLEX_THREADS", text, 1);
    EXPECT_EQ(RunThreads(std::nullopt), threads);
    // The cap replaces the environment's number and is not a minimum of the two: with the variable
    // at 1 the answer is still 2.
    EXPECT_EQ(RunThreads(2), 2);
  }
  // Tests the pointer and not the copy, since a variable set to nothing and one not set both leave
  // the copy empty. The checks above do not return on failure, so this is reached.
  if (earlier) {
    ::setenv("MOTTLEX_THREADS", kept.c_str(), 1);
  } else {
    ::unsetenv("MOTTLEX_THREADS");
  }
}

}  // namespace
}  // namespace mottlex
