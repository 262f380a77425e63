// Every file mottlex-cli writes lands whole or not at all: on a full disk the
// run fails with the system's reason, the earlier file stays byte for byte
// and nothing partial is left beside it; a device behind the name (or behind
// a link) is written and stays the device it was. Standard output's failures
// say why too. The full disk is a small file system mounted in the test's
// own folder, the devices are nodes made there: both need root (as CI runs),
// and the tests skip without it.
#include <gtest/gtest.h>

#include <algorithm>

#include "BitmapWriter.h"
#include "CliProcess.h"
#include "RunExpectations.h"
#include "ScratchDevices.h"
#include "TempFolder.h"

namespace mottlex::robustness {
namespace {

namespace fs = std::filesystem;
using testing::FolderListing;
using testing::TDeviceKind;
using testing::TFullDisk;
using testing::TTempFolder;

const std::string kEarlier = "earlier file\n";

// One file the program writes: the arguments that ask for it ({} stands for
// its path, {dir} for the folder it goes to), its name in that folder, and
// how the refusal reads on standard error before the path.
struct TOutputCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string file;
  std::string refusal;  // the path and the reason follow
  bool drawing = false;
};

void PrintTo(const TOutputCase& output, std::ostream* out) { *out << output.name; }

std::vector<TOutputCase> OutputCases() {
  return {
      {"Profile", {"--profile", "{}", "a.bmp"}, "p.csv", "cannot write "},
      {"TileTable", {"--tiles", "8", "--tile-table", "{}", "a.bmp"}, "t.csv", "cannot write "},
      {"Spectrum", {"--segment", "16", "--spectrum", "{}", "a.bmp"}, "s.csv", "cannot write "},
      {"PlotPng", {"--plot", "{}", "a.bmp"}, "p.png", "cannot write ", true},
      {"PlotSvg", {"--plot", "{}", "a.bmp"}, "p.svg", "cannot write ", true},
      {"TileMap", {"--tiles", "8", "--tile-map", "{}", "a.bmp"}, "m.svg", "cannot write ", true},
      {"LevelPlot", {"--tiles", "8", "--level-plot", "{}", "a.bmp"}, "l.png", "cannot write ", true},
      {"SpectrumPlot", {"--segment", "16", "--spectrum-plot", "{}", "a.bmp"}, "s.svg", "cannot write ", true},
      {"RepeatPlot", {"--repeat", "--plot", "{}", "a.bmp", "b.bmp"}, "r.png", "cannot write ", true},
      {"RepeatProfile", {"--repeat", "--profile", "{}", "a.bmp", "b.bmp"}, "r.csv", "cannot write "},
      {"Table", {"-o", "{}", "a.bmp", "b.bmp"}, "t.csv", "cannot write "},
      {"TableSpectrum", {"--table", "--spectrum", "{dir}", "a.bmp"}, "a.bmp.spectrum.csv", "a.bmp: cannot write "},
  };
}

class DurableOutputTest : public ::testing::TestWithParam<TOutputCase> {
 protected:
  void SetUp() override {
#if !defined(MOTTLEX_CLI_DRAWS_PLOTS)
    if (GetParam().drawing) GTEST_SKIP() << "this build draws no plots";
#endif
    testing::WriteAllBytes(work_ / "a.bmp", EncodeBitmap(NoisyBitmap(40, 30, 3)));
    testing::WriteAllBytes(work_ / "b.bmp", EncodeBitmap(NoisyBitmap(40, 30, 4)));
  }

  // The case's arguments with its file placed in `folder`.
  std::vector<std::string> ArgumentsFor(const fs::path& folder) const {
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
      if (argument == "{}") argument = (folder / GetParam().file).string();
      if (argument == "{dir}") argument = folder.string();
    }
    return arguments;
  }

  std::string RefusalOf(const fs::path& path) const {
    return "mottlex-cli: " + GetParam().refusal + path.string() + ": No space left on device\n";
  }

  const TTempFolder work_;
};

TEST_P(DurableOutputTest, AFullDiskKeepsTheEarlierFileAndSaysWhy) {
  const TFullDisk disk(work_ / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "a file system cannot be mounted here (not root)";
  testing::WriteAllText(disk / GetParam().file, kEarlier);
  disk.Fill();

  const TCliRun run = RunCliWith(ArgumentsFor(disk.Path()), work_.Path());

  EXPECT_EQ(run.exitStatus, kExitFailed) << run.standardError;
  const std::string refusal = RefusalOf(disk / GetParam().file);
  EXPECT_NE(run.standardError.find(refusal), std::string::npos) << run.standardError;
  EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1) << run.standardError;
  std::vector<unsigned char> kept = testing::ReadAllBytes(disk / GetParam().file);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), kEarlier);
  const std::string file = GetParam().file;
  const std::string listing = file < "filler" ? file + " filler" : "filler " + file;
  EXPECT_EQ(FolderListing(disk.Path()), listing) << "nothing partial left beside it";
}

TEST_P(DurableOutputTest, ADeviceIsWrittenAndNeverReplaced) {
  const fs::path devices = work_ / "devices";
  fs::create_directory(devices);
  if (!testing::MakeDeviceNode(devices / "full", TDeviceKind::Full) ||
      !testing::MakeDeviceNode(devices / "null", TDeviceKind::Null)) {
    GTEST_SKIP() << "device nodes cannot be made here (not root, or a folder mounted nodev)";
  }
  const fs::path target = devices / GetParam().file;
  for (const std::string device : {"full", "null"}) {
    SCOPED_TRACE(device);
    fs::remove(target);
    fs::create_symlink(device, target);

    const TCliRun run = RunCliWith(ArgumentsFor(devices), work_.Path());

    if (device == "full") {
      EXPECT_EQ(run.exitStatus, kExitFailed) << run.standardError;
      EXPECT_NE(run.standardError.find(RefusalOf(target)), std::string::npos) << run.standardError;
    } else {
      EXPECT_EQ(run.exitStatus, kExitMeasured) << run.standardError;
      EXPECT_EQ(run.standardError, "");
    }
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_TRUE(fs::is_character_file(devices / "full"));
    EXPECT_TRUE(fs::is_character_file(devices / "null"));
  }
}

std::string CaseName(const ::testing::TestParamInfo<TOutputCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryFile, DurableOutputTest, ::testing::ValuesIn(OutputCases()), CaseName);

// The result file, and each image's in a table: the run says it could not
// write it; the earlier file stays and nothing is left beside it.
TEST(DurableResultFile, AFullDiskKeepsTheEarlierResultFiles) {
  const TTempFolder work;
  testing::WriteAllBytes(work / "a.bmp", EncodeBitmap(NoisyBitmap(40, 30, 3)));
  const TFullDisk disk(work / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "a file system cannot be mounted here (not root)";
  testing::WriteAllText(disk / "resultSD.csv", kEarlierResult);
  testing::WriteAllText(disk / "a.bmp.csv", kEarlierResult);
  disk.Fill();

  const TCliRun single = RunCliWith({(work / "a.bmp").string()}, disk.Path());
  EXPECT_EQ(single.exitStatus, kExitFailed);
  EXPECT_EQ(single.LogLines(), LogOf(MessageLines(Message::kOutputNotWritten)));
  const TCliRun table = RunCliWith({"--each", disk.Path().string(), "--table", (work / "a.bmp").string()}, work.Path());
  EXPECT_EQ(table.exitStatus, kExitFailed);
  EXPECT_NE(table.standardError.find("a.bmp: " + Message::kOutputNotWritten), std::string::npos)
      << table.standardError;

  EXPECT_EQ(ReadResultFile(disk.Path()), kEarlierResult);
  const std::vector<unsigned char> each = testing::ReadAllBytes(disk / "a.bmp.csv");
  EXPECT_EQ(std::string(each.begin(), each.end()), kEarlierResult);
  EXPECT_EQ(FolderListing(disk.Path()), "a.bmp.csv filler resultSD.csv");
}

// Standard output on a full device: every kind of run says why, once, and
// fails.
TEST(DurableStandardOutput, AFailureSaysWhyInEveryKindOfRun) {
  const TTempFolder work;
  testing::WriteAllBytes(work / "a.bmp", EncodeBitmap(NoisyBitmap(40, 30, 3)));
  testing::WriteAllBytes(work / "b.bmp", EncodeBitmap(NoisyBitmap(40, 30, 4)));
  if (!testing::MakeDeviceNode(work / "full", TDeviceKind::Full)) {
    GTEST_SKIP() << "device nodes cannot be made here (not root, or a folder mounted nodev)";
  }
  const std::vector<std::string> runs[] = {
      {"a.bmp"},
      {"--tiles", "16", "a.bmp"},
      {"--lags", "20", "--segment", "16", "a.bmp"},
      {"--repeat", "a.bmp", "b.bmp"},
      {"a.bmp", "b.bmp"},
      {"--help"},
      {"--version"},
  };
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(arguments.front() + " " + arguments.back());
    const TCliRun run = RunCliWith(arguments, work.Path(), (work / "full").string());
    EXPECT_EQ(run.exitStatus, kExitFailed);
    EXPECT_EQ(run.standardError, "mottlex-cli: cannot write standard output: No space left on device\n");
  }
  EXPECT_TRUE(fs::is_character_file(work / "full"));
}

}  // namespace
}  // namespace mottlex::robustness
