// Samples kept from a whole image's run stand in for the file: a region run
// on them writes the same result file, logs the same lines and fills the same
// profile as one on the file, in every row order a reader hands rows in; an
// image above the budget, or a file changed since, is not taken from them.
#include "run/KeptSamples.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "output/ProfileTable.h"
#include "PictureFiles.h"
#include "RecordingReporter.h"
#include "run/AnalysisRun.h"
#include "TempFolder.h"
#include "TiffWriter.h"
#include "BitmapWriter.h"

namespace mottlex {
namespace {

using testing::TPictureFormat;

struct TRunSeen {
  std::vector<std::string> calls;
  std::string resultText;
  std::string profileText;
  std::string imagePath;
};

// A run as the window's region runs make it (a store of its own, no result
// file), with the result file's text caught.
TRunSeen RunOn(const TImageSource& source, const std::optional<TImageRegion>& region,
               TKeepRequest* keep = nullptr) {
  testing::TRecordingReporter reporter;
  TNoiseProfile profile;
  TRunSeen seen;
  auto store = std::make_unique<TGrayImage>();
  TRunOptions options;
  options.region = region;
  options.resultFile.clear();
  options.resultText = &seen.resultText;
  options.store = store.get();
  options.profile = &profile;
  options.keep = keep;
  RunAnalysis(source, reporter, options);
  seen.calls = reporter.calls;
  seen.profileText = ProfileTableText(profile, ',');
  seen.imagePath = profile.imagePath;
  return seen;
}

std::shared_ptr<const TKeptSamples> Keep(const std::string& path, std::uint64_t budget) {
  TKeepRequest request{path, budget, nullptr, false};
  RunOn(TImageSource::File(path), std::nullopt, &request);
  return request.kept;
}

// Rows handed on turned by 180 degrees: bottom line first, each mirrored.
std::string WriteTurnedTiff(const std::filesystem::path& folder, const testing::TPicture& picture) {
  TTiffRecipe tiff;
  tiff.width = std::uint32_t(picture.width);
  tiff.height = std::uint32_t(picture.height);
  tiff.bitsPerSample = 16;
  tiff.orientation = 3;
  tiff.samples.assign(picture.samples.begin(), picture.samples.end());
  const std::string path = (folder / "turned.tif").string();
  EXPECT_TRUE(WriteBytes(path, EncodeTiff(tiff)));
  return path;
}

TEST(KeptSamples, ARegionFromThemIsTheRegionFromTheFileInEveryFormatAndRowOrder) {
  const testing::TTempFolder folder;
  const testing::TPicture picture8 = testing::NoisePicture(203, 151, 255, 7);
  const testing::TPicture picture16 = testing::NoisePicture(203, 151, 65535, 8);
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"8-bit bitmap in the store", WritePicture(folder.Path(), "a.bmp", picture8, TPictureFormat::Bitmap)},
      {"24-bit gray bitmap, bottom up", WritePicture(folder.Path(), "b.bmp", picture8, TPictureFormat::GrayBitmap24)},
      {"8-bit PNG", WritePicture(folder.Path(), "c.png", picture8, TPictureFormat::Png)},
      {"16-bit PNG", WritePicture(folder.Path(), "d.png", picture16, TPictureFormat::Png, 16)},
      {"8-bit TIFF", WritePicture(folder.Path(), "e.tif", picture8, TPictureFormat::Tiff)},
      {"16-bit TIFF", WritePicture(folder.Path(), "f.tif", picture16, TPictureFormat::Tiff, 16)},
      {"16-bit TIFF turned", WriteTurnedTiff(folder.Path(), picture16)},
  };
  // At the edges and inside, so that rows are passed over from either end.
  const TImageRegion regions[] = {{0, 0, 203, 151}, {17, 23, 150, 111}, {180, 140, 23, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<const TKeptSamples> kept = Keep(c.path, 1 << 20);
    ASSERT_TRUE(kept);
    for (const TImageRegion& region : regions) {
      SCOPED_TRACE(RegionText(region));
      const TRunSeen fromFile = RunOn(TImageSource::File(c.path), region);
      const TRunSeen fromKept = RunOn(KeptSource(kept), region);
      EXPECT_EQ(fromKept.calls, fromFile.calls);
      EXPECT_EQ(fromKept.resultText, fromFile.resultText);
      EXPECT_EQ(fromKept.profileText, fromFile.profileText);
      EXPECT_EQ(fromKept.imagePath, fromFile.imagePath);
      EXPECT_NE(fromFile.resultText, "");
    }
  }
}

TEST(KeptSamples, AnImageAboveTheBudgetIsNotKept) {
  const testing::TTempFolder folder;
  const std::string path =
      WritePicture(folder.Path(), "a.png", testing::NoisePicture(40, 30, 65535, 3), TPictureFormat::Png, 16);
  EXPECT_FALSE(Keep(path, 40 * 30 * 2 - 1));
  EXPECT_TRUE(Keep(path, 40 * 30 * 2));
  TKeepRequest request{path, 0, nullptr, false};
  RunOn(TImageSource::File(path), std::nullopt, &request);
  EXPECT_TRUE(request.tooLarge);
}

TEST(KeptSamples, TheyStandForTheFileOnlyUntilItChanges) {
  const testing::TTempFolder folder;
  const testing::TPicture picture = testing::NoisePicture(40, 30, 255, 3);
  const std::string path = WritePicture(folder.Path(), "a.png", picture, TPictureFormat::Png);
  const std::shared_ptr<const TKeptSamples> kept = Keep(path, 1 << 20);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->StandFor(path));
  EXPECT_FALSE(kept->StandFor((folder.Path() / "other.png").string()));
  // The same bytes written again at another time.
  struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_FALSE(kept->StandFor(path));
}

TEST(KeptSamples, TheBudgetIsAQuarterOfTheMemoryUnlessSet) {
  ::unsetenv("MOTTLEX_KEEP_MB");
  const std::uint64_t quarter = KeepBudgetBytes();
  EXPECT_GT(quarter, 0u);
  ::setenv("MOTTLEX_KEEP_MB", "3", 1);
  EXPECT_EQ(KeepBudgetBytes(), 3u * 1024 * 1024);
  ::setenv("MOTTLEX_KEEP_MB", "0", 1);
  EXPECT_EQ(KeepBudgetBytes(), 0u);
  ::setenv("MOTTLEX_KEEP_MB", "lots", 1);
  EXPECT_EQ(KeepBudgetBytes(), quarter);
  ::unsetenv("MOTTLEX_KEEP_MB");
}

}  // namespace
}  // namespace mottlex
