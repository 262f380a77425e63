// A run's every output on 1, 2 and 8 threads: standard output, the result
// file and every file asked for, byte for byte, on images around the size of
// a band of rows, stored and streamed, 8 and 16 bits, a region, tiles, the
// spectrum and repeat scans.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "PictureFiles.h"
#include "stats/ThreadedNoiseSums.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::TPictureFormat;

// Standard output and standard error of the companion run with `arguments`.
std::string RunCliOutput(const std::string& arguments) {
  const testing::TCliCommandResult run = testing::RunCliCommand(arguments, "2>&1");
  return run.output + "exit " + std::to_string(run.status) + "\n";
}

// What one run leaves: its output, then each file's name and bytes.
std::string Outputs(const std::string& threads, const std::string& arguments, const std::vector<std::string>& files) {
  for (const std::string& file : files) std::remove(file.c_str());
  std::string all = RunCliOutput(threads + " " + arguments);
  for (const std::string& file : files) all += "== " + file + "\n" + testing::ReadWholeFile(file);
  return all;
}

TEST(ThreadCount, LeavesEveryOutputByteAsOnOneThread) {
  testing::TScratchDirectory folder;
  const std::int32_t width = 600;
  const std::int32_t band = BandRowsFor(width);
  const auto write = [&](const std::string& name, std::int32_t w, std::int32_t h, TPictureFormat format, int bits,
                         std::uint32_t seed) {
    const std::uint32_t maxValue = bits == 16 ? 65535 : 255;
    testing::WritePicture(folder.Path(), name, testing::NoisePicture(w, h, maxValue, seed), format, bits);
  };
  write("below.tif", width, band - 1, TPictureFormat::Tiff, 16, 1);
  write("band.tif", width, band, TPictureFormat::Tiff, 16, 2);
  write("above.png", width, band + 1, TPictureFormat::Png, 8, 3);
  write("bands.png", width, 3 * band + 17, TPictureFormat::Png, 16, 4);
  write("tall.pgm", 300, 1100, TPictureFormat::Pgm, 16, 5);
  write("eight.tif", width, 2 * band + 3, TPictureFormat::Tiff, 8, 6);
  write("stored.bmp", width, 2 * band + 3, TPictureFormat::Bitmap, 8, 7);
  write("scan1.tif", width, 2 * band + 9, TPictureFormat::Tiff, 16, 8);
  write("scan2.tif", width, 2 * band + 9, TPictureFormat::Tiff, 16, 9);

  const std::string profile = "--profile p.csv";
  const struct {
    std::string arguments;
    std::vector<std::string> files;
  } cases[] = {
      {"below.tif", {"resultSD.csv"}},
      {"band.tif " + profile, {"resultSD.csv", "p.csv"}},
      {"above.png", {"resultSD.csv"}},
      {"--lags 64 bands.png " + profile, {"resultSD.csv", "p.csv"}},
      // Bands shorter than the lags.
      {"--lags 400 tall.pgm " + profile, {"resultSD.csv", "p.csv"}},
      {"--region 5,7,500,400 eight.tif " + profile, {"resultSD.csv", "p.csv"}},
      {"--tiles 100 --tile-table t.csv --spectrum s.csv bands.png", {"resultSD.csv", "t.csv", "s.csv"}},
      {"stored.bmp " + profile, {"resultSD.csv", "p.csv"}},
      {"--repeat scan1.tif scan2.tif " + profile, {"resultSD.csv", "p.csv"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string one = Outputs("-j 1", c.arguments, c.files);
    ASSERT_NE(one.find("exit 0\n"), std::string::npos) << one;
    EXPECT_EQ(Outputs("-j 2", c.arguments, c.files), one);
    EXPECT_EQ(Outputs("-j 8", c.arguments, c.files), one);
    EXPECT_EQ(Outputs("", c.arguments, c.files), one);  // every processor
  }
}

}  // namespace
}  // namespace mottlex
