// Regions of the image Execute last read whole come from its kept samples:
// the profile window's numbers, and Execute's result file and log on a
// region, are those of a run on the file; above the memory budget, and after
// the file has changed, the file is read again and the Region line says so.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "KeptImage.h"
#include "output/ProfileTable.h"
#include "PictureFiles.h"
#include "run/AnalysisRun.h"
#include "TestFiles.h"
#include "UiTest.h"
#include "Unit2.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

// Columns 31 to 170 and rows 17 to 106, well inside the 300 x 200 pictures used below. It starts
// off the origin and is narrower than the image, so a wrong offset or row length would change the
// numbers.
const TImageRegion kRegion{31, 17, 140, 90};

struct TFileRun {
  std::vector<std::string> logLines;
  std::string profileText;
  std::string resultFile;  // its bytes
};

// The region measured from the file, as Execute would: resultSD.csv written
// in the working folder.
TFileRun RegionFromFile(const std::string& path) {
  // Callers must read the window's own result file first, because this run writes to the same
  // name.
  TRecordingReporter reporter;
  TNoiseProfile profile;
  auto store = std::make_unique<TGrayImage>();
  TRunOptions options;
  options.region = kRegion;
  options.profile = &profile;
  options.store = store.get();
  RunAnalysis(path, reporter, options);
  TFileRun run;
  for (const std::string& call : reporter.calls) {
    // The reporter records each log line behind "log "; cutting those four characters leaves text
    // that compares directly with the memo's lines.
    if (call.rfind("log ", 0) == 0) run.logLines.push_back(call.substr(4));
  }
  run.profileText = ProfileTableText(profile, ',');
  run.resultFile = ReadWholeFile(kResultFileName);
  return run;
}

TForm2& ExecuteWithProfileOpen(TForm1& window, const std::string& path) {
  window.Button5->Click();
  window.Edit1->SetText(path);
  PressExecute(window);
  return *window.ProfileForm;
}

// The Region line while the region's numbers are measured, and the numbers.
std::string MeasureRegion(TForm2& profile) {
  // A refused region gives a text that equals no expected caption, so the caller's comparison
  // fails and shows it.
  if (!profile.SetRegion(kRegion)) return "<refused>";
  // Taken before the wait, since the "(measuring...)" part is there only while the work runs.
  const std::string caption = profile.RegionValue->Caption();
  WaitForBackgroundWork();
  return caption;
}

void MakeOlder(const std::string& path) {
  // The first entry leaves the access time alone; the second sets the modification time to 12345
  // seconds after the epoch.
  struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
  QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

// Each test runs Execute on a whole picture and checks Holds() before it goes on, as everything
// after that depends on whether samples were kept.
class KeptRegionsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this after each test function, even one that failed early, so a budget of 0 never
  // reaches the next test.
  void cleanup() { ::unsetenv("MOTTLEX_KEEP_MB"); }

  void aRegionFromKeptSamplesIsTheRegionFromTheFile() {
    TScratchDirectory folder;
    // Samples up to 65535 in a PNG and up to 255 in a bitmap, so both ranges and both readers are
    // compared.
    const std::string files[] = {
        WritePicture(folder.Path(), "scan.png", NoisePicture(300, 200, 65535, 5), TPictureFormat::Png, 16),
        WritePicture(folder.Path(), "scan.bmp", NoisePicture(300, 200, 255, 6), TPictureFormat::Bitmap),
    };
    for (const std::string& path : files) {
      auto window = OpenMainWindow();
      TForm2& profile = ExecuteWithProfileOpen(*window, path);
      QVERIFY(KeptImage().Holds());
      const std::string caption = MeasureRegion(profile);
      // The caption without "reading the file again" shows that the kept samples were used; equal
      // numbers alone would not.
      QCOMPARE(caption, RegionText(kRegion) + " (measuring...)");
      // The memo already holds the log of the whole-image run, so only lines past this count
      // belong to the region's run.
      const std::size_t logBefore = LinesOf(*window->Memo1).size();
      PressExecute(*window);  // on the region set
      const std::vector<std::string> log = LinesOf(*window->Memo1);
      // Read before RegionFromFile overwrites it; otherwise the file would be compared with
      // itself.
      const std::string resultFile = ReadWholeFile(kResultFileName);
      const std::string profileText = ProfileTableText(profile.Profile(), ',');
      const TFileRun fromFile = RegionFromFile(path);
      QCOMPARE(profileText, fromFile.profileText);
      QCOMPARE(ProfileTableText(window->Profile, ','), fromFile.profileText);
      QCOMPARE(std::vector<std::string>(log.begin() + std::ptrdiff_t(logBefore), log.end()), fromFile.logLines);
      QCOMPARE(resultFile, fromFile.resultFile);
      // Two runs that both wrote nothing would pass the comparison above.
      QVERIFY(resultFile != "<missing>" && !resultFile.empty());
    }
  }

  void aboveTheBudgetTheFileIsReadAgain() {
    TScratchDirectory folder;
    const std::string path =
        WritePicture(folder.Path(), "scan.png", NoisePicture(300, 200, 65535, 5), TPictureFormat::Png, 16);
    ::setenv("MOTTLEX_KEEP_MB", "0", 1);
    auto window = OpenMainWindow();
    TForm2& profile = ExecuteWithProfileOpen(*window, path);
    QVERIFY(!KeptImage().Holds());
    const std::string caption = MeasureRegion(profile);
    QCOMPARE(caption, RegionText(kRegion) +
                          " (measuring..., reading the file again: the image is larger than the memory kept for "
                          "regions)");
    QCOMPARE(ProfileTableText(profile.Profile(), ','), RegionFromFile(path).profileText);
  }

  void aFileChangedSinceExecuteIsReadAgain() {
    TScratchDirectory folder;
    const std::string path =
        WritePicture(folder.Path(), "scan.png", NoisePicture(300, 200, 65535, 5), TPictureFormat::Png, 16);
    auto window = OpenMainWindow();
    TForm2& profile = ExecuteWithProfileOpen(*window, path);
    QVERIFY(KeptImage().Holds());
    // Same path, size and format but other samples, so numbers from the old ones would differ from
    // the file's.
    WritePicture(folder.Path(), "scan.png", NoisePicture(300, 200, 65535, 9), TPictureFormat::Png, 16);
    // Two writes in quick succession can carry the same modification time; one far in the past is
    // certain to differ.
    MakeOlder(path);  // whatever the clock's steps
    const std::string caption = MeasureRegion(profile);
    QCOMPARE(caption, RegionText(kRegion) + " (measuring..., reading the file again: it has changed since Execute "
                                            "read it)");
    // Measuring the region has also dropped the outdated samples.
    QVERIFY(!KeptImage().Holds());
    QCOMPARE(ProfileTableText(profile.Profile(), ','), RegionFromFile(path).profileText);
  }

  void anotherFileChosenDropsTheKeptSamples() {
    TScratchDirectory folder;
    const std::string path =
        WritePicture(folder.Path(), "scan.png", NoisePicture(300, 200, 65535, 5), TPictureFormat::Png, 16);
    auto window = OpenMainWindow();
    ExecuteWithProfileOpen(*window, path);
    QVERIFY(KeptImage().Holds());
    // Choosing the same path again keeps the samples.
    KeptImage().Choose(path);
    QVERIFY(KeptImage().Holds());
    // No such file was written, so the choice alone drops them, without a read.
    KeptImage().Choose(folder.Path() + "/other.png");
    QVERIFY(!KeptImage().Holds());
  }
};

MOTTLEX_UI_TEST_MAIN(KeptRegionsTest)
#include "KeptRegionsTest.moc"
