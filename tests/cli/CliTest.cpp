// mottlex-cli as a user runs it: output, result file and exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BitmapWriter.h"
#include "CliCommand.h"
#include "Fixtures.h"
#include "PictureFiles.h"
#include "RepeatReference.h"
#include "run/LibraryVersions.h"
#include "RunMessages.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::TScratchDirectory;

// What one run of the program left behind. The two streams are joined into one string, so a test
// can look for a message without caring which stream carried it.
struct TProcessResult {
  int status;
  std::string output;  // standard output and standard error, in that order
};

// Runs the companion with `arguments` (already quoted for the shell).
TProcessResult RunCli(const std::string& arguments) {
  // Standard error goes to a file rather than into the pipe, so the two streams cannot interleave
  // and the joined text keeps a fixed order. The name is relative: the shell and this process must
  // share a working directory. Each call overwrites stderr.txt, so a test that inspects the file
  // must read it before its next RunCli.
  const testing::TCliCommandResult run = testing::RunCliCommand(arguments, "2>stderr.txt");
  return {run.status, run.output + testing::ReadWholeFile("stderr.txt")};
}

// Pins the whole text of a plain run, so an added, lost or reordered line fails here, where the
// tests below mostly search for fragments.
TEST(CommandLine, PrintsTheLogThenTheWindowFields) {
  TScratchDirectory folder;
  folder.WriteBitmap("stripes.bmp", testing::VerticalStripes());
  const TProcessResult result = RunCli("stripes.bmp");
  EXPECT_EQ(result.status, 0);
  // The stripes differ by 255 from one column to the next, over 12 x 11 = 132 pixels. The
  // horizontal figure is the SD at lag 1 over the overall SD: (255 / sqrt(2)) / (127.5 * sqrt(132
  // / 131)) = 180.312 / 127.986 = 1.40885, which appears here with four decimals as 1.4088.
  EXPECT_EQ(result.output,
            "I am working...\n"
            "\n"
            "Success!!\n"
            "Image Size X: 12\n"
            "Image Size Y: 11\n"
            "Stdev - Hori.: 1.4088\n"
            "Stdev - Hori2: 0\n"
            "Stdev - Vert.: 0\n"
            "Stdev - Vert2: 0\n");
  // The same 23 lines are expected after the runs with a profile or a spectrum below: those
  // options must leave the result file's length alone.
  EXPECT_EQ(testing::ResultLines().size(), 23u);
}

// Covers the four exit statuses: 0 for a measured or noiseless image and for help, 1 when a file
// cannot be opened, 2 for a wrong command line, 3 when the calculation itself fails. A flat image
// counts as a result, not as a failure.
TEST(CommandLine, ExitStatusTellsHowTheRunEnded) {
  TScratchDirectory folder;
  folder.WriteBitmap("flat.bmp", testing::Uniform(20, 20, 5));
  folder.WriteBitmap("narrow.bmp", NoisyBitmap(5, 100));
  folder.WriteBitmap("-dash.bmp", testing::VerticalStripes());
  // a.bmp and b.bmp do not exist in the folder, so that row shows that table mode still prints its
  // header when the inputs fail, and exits with 1. In the last row the bare "--" ends the options;
  // what follows it is taken as a file although it starts with a dash.
  const struct {
    const char* arguments;
    int status;
    const char* expectedText;
  } cases[] = {
      {"flat.bmp", 0, "This image has no noise.\n"},
      {"missing.bmp", 1, "I can not open an input file.\n"},
      {"narrow.bmp", 3, "mottlex-cli: Invalid floating point operation"},
      {"", 2, "no FILE given"},
      {"a.bmp b.bmp", 1, "file,outcome,"},  // two files make a table
      {"--frobnicate", 2, "unknown option"},
      {"--help", 0, "Exit status:"},
      {"-- -dash.bmp", 0, "Success!!"},
  };
  for (const auto& c : cases) {
    // The rows share one set of checks, so the trace is what tells which command line failed.
    SCOPED_TRACE(c.arguments);
    const TProcessResult result = RunCli(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.output.find(c.expectedText), std::string::npos) << result.output;
  }
}

// Asks for 12 lags on an image 11 pixels high. The lags stop at 10, the largest distance at which
// two rows can still be paired, and "> 10 px" reports that the mark was not reached within them.
// One pixel at 72 dpi is about 352.7 µm, so 244.0 µm is 0.692 px, shown as 0.69.
TEST(CommandLine, WritesTheProfileTableAndPrintsTheGrainLengths) {
  TScratchDirectory folder;
  folder.WriteBitmap("stripes.bmp", testing::VerticalStripes());
  const TProcessResult result = RunCli("--lags 12 --profile profile.csv stripes.bmp");
  EXPECT_EQ(result.status, 0) << result.output;
  // Along the stripes nothing changes; across them lag 1 already passes the
  // mark. The bitmap states 72 dpi, so the length is given in micrometres too.
  EXPECT_NE(result.output.find(
                "Stdev - Vert2: 0\nGrain length - Vert.: > 10 px\nGrain length - Hori.: 0.69 px (244.0 µm)\n"),
            std::string::npos)
      << result.output;
  const std::string table = testing::ReadWholeFile("profile.csv");
  // The inner find gives the end of the header, the outer one the end of the next line, so the
  // substring is the header and the lag 1 row. The pair counts follow from the size: 12 columns
  // with 10 vertical pairs each make 120, and 11 rows with 11 horizontal pairs each make 121.
  EXPECT_EQ(table.substr(0, table.find('\n', table.find('\n') + 1) + 1),
            "lag,sd_v,ratio_v,n_v,sd_h,ratio_h,n_h\n"
            "1,0.00000,0.00000,120,180.31223,1.40885,121\n");
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 11);  // the header and lags 1..10 (the image is 11 high)
  // Table lines end in a line feed alone, without a carriage return.
  EXPECT_EQ(table.find('\r'), std::string::npos);
  EXPECT_EQ(testing::ResultLines().size(), 23u);
}

TEST(CommandLine, PrintsThePeriodicComponentsAndWritesTheSpectrum) {
  TScratchDirectory folder;
  folder.WriteBitmap("stripes.bmp", testing::VerticalStripes());
  const TProcessResult result = RunCli("--spectrum spectrum.csv --peaks peaks.csv stripes.bmp");
  EXPECT_EQ(result.status, 0) << result.output;
  // The stripes alternate from column to column: all their variance is at
  // the Nyquist bin of the rows' segments (the image is 12 wide, so L = 12),
  // none down the columns. The bitmap states 72 dpi.
  EXPECT_NE(result.output.find("Stdev - Vert2: 0\n"
                               "Spectrum - Vert.: segment 11 px, 12 segments\n"
                               "Periodic - Vert.: none\n"
                               "Spectrum - Hori.: segment 12 px, 11 segments\n"
                               "Periodic - Hori.: 0.50000 c/px (1.417 c/mm), period 2.00 px (0.71 mm), amplitude "
                               "127.5, +127.8 dB over the background, 100.0 % of the variance\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("Grain length"), std::string::npos);  // the profile was not asked for
  // A segment of L pixels gives bins 0 to L/2 rounded down: 0 to 5 for the columns (L = 11) and 0
  // to 6 for the rows (L = 12). The frequency is k/L, so bin 1 is 1/11 = 0.0909 down the columns.
  // The one power that is not zero is the squared amplitude times L: 127.5 * 127.5 * 12 = 195075.
  EXPECT_EQ(testing::ReadWholeFile("spectrum.csv"),
            "direction,k,freq_cpp,freq_cpmm,power\n"
            "v,0,0,0,0\nv,1,0.09090909091,0.2577272727,0\nv,2,0.1818181818,0.5154545455,0\n"
            "v,3,0.2727272727,0.7731818182,0\nv,4,0.3636363636,1.030909091,0\nv,5,0.4545454545,1.288636364,0\n"
            "h,0,0,0,0\nh,1,0.08333333333,0.23625,0\nh,2,0.1666666667,0.4725,0\nh,3,0.25,0.70875,0\n"
            "h,4,0.3333333333,0.945,0\nh,5,0.4166666667,1.18125,0\nh,6,0.5,1.4175,195075\n");
  // The peaks file: one line for the stripes' component, its excess over a
  // background of rounding residue (10^-12 of the mean power).
  const std::string peaks = testing::ReadWholeFile("peaks.csv");
  // The mean over bins 1 to 6 is a sixth of the peak, and the background is 10^-12 of that mean,
  // so the excess is 10 * log10(6 * 10^12) = 127.78151 dB. The prefix stops there to leave further
  // digits open; the share of 1 is checked from the other end of the text.
  EXPECT_TRUE(peaks.starts_with("direction,k,freq_cpp,freq_cpmm,period_px,period_mm,amplitude,excess_db,share\n"
                                "h,6,0.5,1.4175,2,0.7054673721,127.5,127.78151"))
      << peaks;
  EXPECT_TRUE(peaks.ends_with(",1\n")) << peaks;
  // The header and a single row: the columns, which hold no variance, must not add a peak.
  EXPECT_EQ(std::count(peaks.begin(), peaks.end(), '\n'), 2);
  EXPECT_EQ(testing::ResultLines().size(), 23u);

  // With the profile as well, the grain lengths come first; a run that fails
  // writes no spectrum.
  const TProcessResult both = RunCli("--lags 5 --segment 16 stripes.bmp");
  // The requested segment of 16 is longer than either side of the image, so it is cut to the side:
  // 11 px down the columns. Neither --profile nor --spectrum is given; --lags and --segment are
  // enough to have the two measurements printed.
  EXPECT_NE(both.output.find("Grain length - Hori.: 0.69 px (244.0 µm)\nSpectrum - Vert.: segment 11 px"),
            std::string::npos)
      << both.output;
  // A ramp across the rows (uneven lighting) lifts bin 1 of the rows'
  // spectrum: periods beyond the segment, told on a line of their own.
  folder.WriteBitmap("ramp.bmp", GrayBitmap(300, 64, [](std::int32_t r, std::int32_t c) {
                       // The ramp c / 2 climbs by 149 over the 300 columns and the remainder adds
                       // a texture of 0 to 10. The largest sample is 40 + 149 + 10 = 199, so the
                       // cast to a byte loses nothing.
                       return static_cast<std::uint8_t>(40 + c / 2 + (r * 7 + c * 13) % 11);
                     }));
  const TProcessResult ramp = RunCli("--peak-ratio 2 ramp.bmp");
  // The period of bin 1 equals the segment length. The segment here is 256 px, which fits into the
  // 300 columns, and at 72 dpi that is 90.30 mm.
  EXPECT_NE(ramp.output.find("Long periods - Hori.: the power rises towards periods of 256 px (90.30 mm) and "
                             "longer, beyond the segment's reach\n"),
            std::string::npos)
      << ramp.output;
  // The ramp depends on the column alone, so the vertical spectrum must not report long periods.
  EXPECT_EQ(ramp.output.find("Long periods - Vert."), std::string::npos) << ramp.output;
  const TProcessResult missing = RunCli("--spectrum missing.csv missing.bmp");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output.find("Spectrum"), std::string::npos);
  // ReadWholeFile answers with this marker text for a file that is not there, so the comparison
  // shows that the failed run did not create the table.
  EXPECT_EQ(testing::ReadWholeFile("missing.csv"), "<missing>");
}

// Every option takes its value as the next argument or joined to it, as
// users type them: both forms give the same output and the same files.
TEST(CommandLine, TakesOptionValuesSeparateOrJoined) {
  // Each row runs one command line twice, once in each form, and compares exit status, output,
  // result file and the file named by the option.
  TScratchDirectory folder;
  folder.WriteBitmap("stripes.bmp", testing::VerticalStripes());
  folder.WriteBitmap("noise.bmp", NoisyBitmap(40, 30));
  // Each form gets a folder of its own, because the files are compared after both runs and a
  // shared folder would hold the second run's files alone.
  std::filesystem::create_directories("each1");
  std::filesystem::create_directories("each2");
  const struct {
    const char* separate;
    const char* joined;
    // The separate form writes file1 and the joined form file2. The names differ within a row for
    // the same reason as the folders; they may return in a later row, since each row is compared
    // before the next one starts.
    const char* file1;  // a file each form writes, compared too ("" when none)
    const char* file2;
  } cases[] = {
      {"--lags 12 --profile p1.csv stripes.bmp", "--lags=12 --profile=p2.csv stripes.bmp", "p1.csv", "p2.csv"},
      {"--region 3,4,20,15 noise.bmp", "--region=3,4,20,15 noise.bmp", "", ""},
      {"--table -j 2 -o t1.csv noise.bmp stripes.bmp", "--table -j2 -ot2.csv noise.bmp stripes.bmp", "t1.csv",
       "t2.csv"},
      {"--each each1 noise.bmp stripes.bmp", "--each=each2 noise.bmp stripes.bmp", "each1/noise.bmp.csv",
       "each2/noise.bmp.csv"},
      {"--tiles 1.27mm --tile-table t1.csv noise.bmp", "--tiles=1.27mm --tile-table=t2.csv noise.bmp", "t1.csv",
       "t2.csv"},
      {"--segment 16 --peak-ratio 4.5 --peak-neighbours 9 --spectrum s1.csv noise.bmp",
       "--segment=16 --peak-ratio=4.5 --peak-neighbours=9 --spectrum=s2.csv noise.bmp", "s1.csv", "s2.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.joined);
    const TProcessResult separate = RunCli(c.separate);
    // Both runs write the result file under this one name, so the first run's copy must be read
    // before the second run replaces it.
    const std::string separateResult = testing::ReadWholeFile("resultSD.csv");
    const TProcessResult joined = RunCli(c.joined);
    // Together with the next check this requires success of both forms. Comparing the statuses
    // alone would let two identical failures pass.
    EXPECT_EQ(joined.status, 0) << joined.output;
    EXPECT_EQ(joined.status, separate.status);
    // The two forms name different output files, so equal output also means that these names are
    // not printed.
    EXPECT_EQ(joined.output, separate.output);
    EXPECT_EQ(testing::ReadWholeFile("resultSD.csv"), separateResult);
    // An empty name marks a row whose option writes no file, such as --region; for it the output
    // and the result file are the whole comparison.
    if (*c.file1 != '\0') {
      const std::string written = testing::ReadWholeFile(c.file1);
      EXPECT_FALSE(written.empty());
      EXPECT_EQ(testing::ReadWholeFile(c.file2), written);
    }
  }
  // A missing value is named whichever option lacks it.
  EXPECT_NE(RunCli("stripes.bmp --region").output.find("--region needs a value"), std::string::npos);
  // A short option is named in the message just as the user typed it, with its single dash.
  EXPECT_NE(RunCli("--table stripes.bmp -o").output.find("-o needs a value"), std::string::npos);
  // "--name=" is an empty value, not a request for the next argument.
  EXPECT_NE(RunCli("--each= stripes.bmp noise.bmp").output.find("--each needs a folder"), std::string::npos);
}

#if defined(MOTTLEX_CLI_DRAWS_PLOTS)
// Reads four bytes, highest first, as PNG stores its numbers; the bytes 00 00 03 20 give 0x320 =
// 800. The caller must make sure that at + 3 lies within the string.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast to unsigned char matters where char is signed: a byte of 0x80 or more would otherwise
  // be extended with one bits and overwrite the bytes already gathered above it.
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Without any display: the plot is drawn offscreen, and Qt says nothing.
TEST(CommandLine, DrawsThePlotAsPngOrSvg) {
  // Runs the plot once for each format and once with a folder that does not exist. The format
  // follows from the file's extension, whose case does not matter: plot.SVG gives an SVG drawing.
  TScratchDirectory folder;
  folder.WriteBitmap("noise.bmp", NoisyBitmap(60, 50));
  const TProcessResult png = RunCli("--plot plot.png noise.bmp");
  EXPECT_EQ(png.status, 0);
  // Read here, before the next RunCli overwrites it. A warning from the drawing library would show
  // up in this file even when the run succeeds.
  EXPECT_EQ(testing::ReadWholeFile("stderr.txt"), "");
  const std::string image = testing::ReadWholeFile("plot.png");
  // An assertion that ends the test, since the width and height are read from bytes 16 to 23 below
  // and a shorter file would be read past its end.
  ASSERT_GT(image.size(), 24u);
  // The eight bytes that open a PNG file. After them come the length and the type of the IHDR
  // chunk, four bytes each, which puts the width at offset 16 and the height at 20.
  EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(BigEndian32(image, 16), 800u);  // IHDR width
  EXPECT_EQ(BigEndian32(image, 20), 500u);  // IHDR height

  const TProcessResult svg = RunCli("--plot plot.SVG noise.bmp");
  EXPECT_EQ(svg.status, 0);
  const std::string drawing = testing::ReadWholeFile("plot.SVG");
  // rfind with position 0 can match at the very start and nowhere else, so this is a test for the
  // prefix.
  EXPECT_EQ(drawing.rfind("<?xml", 0), 0u);
  EXPECT_NE(drawing.find("noise.bmp"), std::string::npos);  // the title names the file

  const TProcessResult unwritable = RunCli("--plot no/such/plot.png noise.bmp");
  // A path that cannot be written ends with 1, as a failure of the run, while an extension the
  // program does not draw is a usage error with 2.
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.output.find("no/such/plot.png"), std::string::npos) << unwritable.output;
}

// The tile map (the picture wider than high, as the image is, with the
// legend beside it) and the level plot, with the tile summary printed.
TEST(CommandLine, DrawsTheTileMapAndTheLevelPlot) {
  // The image is 90 x 50 so that tiles of 10 px divide it evenly, into 9 x 5 = 45, and so that its
  // width clearly exceeds its height, which the shape of the map is checked against.
  TScratchDirectory folder;
  folder.WriteBitmap("noise.bmp", NoisyBitmap(90, 50));
  const TProcessResult drawn = RunCli("--tiles 10 --tile-map map.png --level-plot level.svg noise.bmp");
  EXPECT_EQ(drawn.status, 0) << drawn.output;
  EXPECT_EQ(testing::ReadWholeFile("stderr.txt"), "");
  EXPECT_NE(drawn.output.find("Tiles: 45 (9 x 5) of 10 x 10 px\n"), std::string::npos) << drawn.output;
  const std::string map = testing::ReadWholeFile("map.png");
  ASSERT_GT(map.size(), 24u);
  EXPECT_EQ(map.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_GT(BigEndian32(map, 16), 800u);  // the image 800 wide, the legend beside it
  EXPECT_LT(BigEndian32(map, 20), BigEndian32(map, 16));
  const std::string level = testing::ReadWholeFile("level.svg");
  EXPECT_EQ(level.rfind("<?xml", 0), 0u);
  EXPECT_NE(level.find("Noise against level"), std::string::npos);
  EXPECT_NE(level.find("whole image: mean"), std::string::npos);
  // With a region, the marked point is the region's, and says so.
  ASSERT_EQ(RunCli("--region 10,5,60,40 --tiles 10 --level-plot region.svg noise.bmp").status, 0);
  const std::string region = testing::ReadWholeFile("region.svg");
  EXPECT_NE(region.find("region: mean"), std::string::npos);
  EXPECT_EQ(region.find("whole image"), std::string::npos);

  // Drawings alone turn tiles on, at the default size: 72 dpi, 1.27 mm = 4 px.
  const TProcessResult byDefault = RunCli("--tile-map map.svg noise.bmp");
  EXPECT_EQ(byDefault.status, 0);
  // At 72 dpi 1.27 mm is 3.6 px, rounded to 4. Tiles that would be cut by the edge are left out:
  // 90 / 4 gives 22 and 50 / 4 gives 12, with 2 px over each way, so there are 22 x 12 = 264.
  EXPECT_NE(byDefault.output.find("Tiles: 264 (22 x 12) of 4 x 4 px (1.27 mm)\n"), std::string::npos)
      << byDefault.output;

  const TProcessResult unwritable = RunCli("--tile-map no/such/map.png noise.bmp");
  // As with the profile plot, a missing folder is a failure with status 1, and the message must
  // carry the path that could not be written.
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.output.find("no/such/map.png"), std::string::npos) << unwritable.output;
}

// The stripes serve as the subject because they have one known peak, at a period of 2 px, whose
// label can be searched for as text in the SVG. The PNG can be checked by its header alone.
TEST(CommandLine, DrawsTheSpectrumAsPngOrSvg) {
  TScratchDirectory folder;
  folder.WriteBitmap("stripes.bmp", testing::VerticalStripes());
  const TProcessResult png = RunCli("--spectrum-plot spectrum.png stripes.bmp");
  EXPECT_EQ(png.status, 0) << png.output;
  EXPECT_EQ(testing::ReadWholeFile("stderr.txt"), "");
  const std::string image = testing::ReadWholeFile("spectrum.png");
  ASSERT_GT(image.size(), 24u);
  EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The spectrum is drawn at the same 800 x 500 as the profile plot.
  EXPECT_EQ(BigEndian32(image, 16), 800u);
  EXPECT_EQ(BigEndian32(image, 20), 500u);

  const TProcessResult svg = RunCli("--spectrum-plot spectrum.svg stripes.bmp");
  EXPECT_EQ(svg.status, 0);
  const std::string drawing = testing::ReadWholeFile("spectrum.svg");
  EXPECT_EQ(drawing.rfind("<?xml", 0), 0u);
  EXPECT_NE(drawing.find("Noise power spectrum of stripes.bmp"), std::string::npos);
  EXPECT_NE(drawing.find("2.00 px (0.71 mm)"), std::string::npos);  // the peak's label

  const TProcessResult unwritable = RunCli("--spectrum-plot no/such/spectrum.png stripes.bmp");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.output.find("no/such/spectrum.png"), std::string::npos) << unwritable.output;
}
#endif

// Sets usage errors, status 2, against a file that cannot be written, status 1. The values 0 and
// 1001 lie just outside the accepted range of 1 to 1000, so a limit moved by one would be noticed.
TEST(CommandLine, RefusesBadProfileOptions) {
  TScratchDirectory folder;
  folder.WriteBitmap("stripes.bmp", testing::VerticalStripes());
  const struct {
    const char* arguments;
    int status;
    const char* expectedText;
  } cases[] = {
      {"--lags 0 stripes.bmp", 2, "--lags wants a whole number from 1 to 1000"},
      {"--lags 1001 stripes.bmp", 2, "--lags wants a whole number from 1 to 1000"},
      {"--lags ten stripes.bmp", 2, "--lags wants a whole number"},
      {"stripes.bmp --lags", 2, "--lags needs a value"},
      {"--plot out.jpg stripes.bmp", 2, "--plot writes a .png or .svg file"},
      {"--profile", 2, "--profile needs a value"},
      {"--profile no/such/folder.csv stripes.bmp", 1, "cannot write no/such/folder.csv"},
  };
  // The expected texts are fragments, because a usage error prints more than its first line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const TProcessResult result = RunCli(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.output.find(c.expectedText), std::string::npos) << result.output;
  }
}

// A file option given an empty name, or an option without a value given
// one, is refused at once: nothing is measured, no result file written.
TEST(CommandLine, RefusesEmptyFileNamesAndValuesOfFlagsAtOnce) {
  // One folder serves all rows, and it must stay without a result file from the first row to the
  // last.
  TScratchDirectory folder;
  folder.WriteBitmap("stripes.bmp", testing::VerticalStripes());
  // The quoted '' reaches the program as an empty argument of its own, while "--profile=" joins
  // the empty value to the name; both must get the same message. "--help=" shows that a flag
  // refuses even an empty value.
  const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"--profile= stripes.bmp", "--profile needs a file name"},
      {"--profile '' stripes.bmp", "--profile needs a file name"},
      {"--plot= stripes.bmp", "--plot needs a file name"},
      {"--tile-table= stripes.bmp", "--tile-table needs a file name"},
      {"--tile-map= stripes.bmp", "--tile-map needs a file name"},
      {"--level-plot= stripes.bmp", "--level-plot needs a file name"},
      {"--spectrum-plot= stripes.bmp", "--spectrum-plot needs a file name"},
      {"--repeat --profile= stripes.bmp stripes.bmp", "--profile needs a file name"},
      {"--help=foo", "--help takes no value"},
      {"--help=", "--help takes no value"},
      {"--version=1", "--version takes no value"},
      {"--table=yes stripes.bmp", "--table takes no value"},
      {"--repeat=no stripes.bmp stripes.bmp", "--repeat takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const TProcessResult result = RunCli(c.arguments);
    EXPECT_EQ(result.status, 2);
    // The message must stand at position 0 of the joined output. Standard output comes first in
    // it, so a measurement log printed before the refusal would push the message back and fail the
    // check. The usage text follows after a blank line.
    EXPECT_EQ(result.output.rfind(std::string("mottlex-cli: ") + c.message + "\n\nUsage:", 0), 0u) << result.output;
    EXPECT_FALSE(std::filesystem::exists("resultSD.csv"));
  }
}

// The program, its version and the libraries it runs with: those the core
// reports, and Qt where the plot module is there.
TEST(CommandLine, VersionNamesTheProgramAndItsLibraries) {
  // The expected text is built from the same core function the program's listing is checked
  // against, so a change of library needs no edit here.
  TScratchDirectory folder;
  const TProcessResult result = RunCli("--version");
  EXPECT_EQ(result.status, 0);
  // The macro is joined to its neighbours by the compiler, so the build must define it as a string
  // literal, quotes included.
  std::string expected = "mottlex-cli " MOTTLEX_VERSION "\n";
  for (const TLibraryVersion& library : CoreLibraryVersions()) {
    EXPECT_FALSE(library.version.empty()) << library.name;
    // isdigit is defined for the values of unsigned char and for EOF, hence the cast of a char
    // that might be negative.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(library.version.front()))) << library.version;
    expected += library.name + ": " + library.version + "\n";
  }
  EXPECT_EQ(result.output.substr(0, expected.size()), expected);
  // What follows the core libraries. substr throws when its position lies beyond the end, so the
  // position is limited to the output's length; an output that is too short leaves an empty
  // string, and the checks below report it.
  const std::string qt = result.output.substr(std::min(expected.size(), result.output.size()));
#if defined(MOTTLEX_CLI_DRAWS_PLOTS)
  // The major number alone is fixed, so the check holds for each Qt 6 release.
  EXPECT_EQ(qt.rfind("Qt: 6.", 0), 0u) << qt;
#else
  EXPECT_EQ(qt, "Qt: not available\n");
#endif
  // Exactly one line may follow the core libraries, whichever way the program was built.
  EXPECT_EQ(std::count(qt.begin(), qt.end(), '\n'), 1) << qt;
}

// --help tells which options --repeat refuses.
TEST(CommandLine, HelpNamesTheOptionsRepeatRefuses) {
  // The help text is the user's source for these refusals, so the test reads the wording and does
  // not run the refused combinations.
  TScratchDirectory folder;
  const std::string help = RunCli("--help").output;
  const std::size_t start = help.find("Repeat scans:");
  // Cuts out the section from its heading up to the exit statuses, since the same options are
  // named elsewhere in the help and would match there. The two headings must keep this order.
  // Without the first one substr throws, which also fails the test.
  const std::string repeat = help.substr(start, help.find("\nExit status:") - start);
  // The option as a word of its own, not the start of a longer one.
  auto names = [&repeat](const std::string& option) {
    // Goes on from the next character after a hit that was part of a longer word. In a text with
    // "--spectrum-plot, --spectrum" the search for "--spectrum" rejects the first hit for the dash
    // behind it and accepts the second.
    for (std::size_t at = repeat.find(option); at != std::string::npos; at = repeat.find(option, at + 1)) {
      // The ends of the section count as spaces, so that an option standing first or last in it is
      // still a word.
      const char before = at == 0 ? ' ' : repeat[at - 1];
      const char after = at + option.size() < repeat.size() ? repeat[at + option.size()] : ' ';
      if ((before == ' ' || before == '(' || before == '\n') && !std::isalnum(static_cast<unsigned char>(after)) &&
          after != '-') {
        return true;
      }
    }
    return false;
  };
  // Both "--spectrum" and "--spectrum-plot" are listed, as are "--tiles" and "--tile-table": a
  // shorter name must not pass on the strength of a longer one.
  for (const char* option : {"--tiles", "--tile-table", "--tile-map", "--level-plot", "--spectrum", "--spectrum-plot",
                             "--segment", "--peak-ratio", "--peak-neighbours", "--table", "-o", "--each"}) {
    EXPECT_TRUE(names(option)) << option << " in\n" << repeat;
  }
  EXPECT_NE(repeat.find("with --repeat each is a usage error"), std::string::npos) << repeat;
}

// ---- Repeat scans -------------------------------------------------------------

// Two scans of one target: a fixed pattern and noise of their own.
std::vector<testing::TPicture> TwoScans(std::int32_t width, std::int32_t height) {
  // The pattern is made once, outside the loop, and shared by both scans, while the noise is made
  // anew with a different last argument for each. At any pixel the difference of the two scans is
  // therefore noise alone: the offset of 60 and the pattern cancel.
  const testing::TPicture pattern = testing::NoisePicture(width, height, 120, 41);
  std::vector<testing::TPicture> scans;
  for (std::uint32_t k = 0; k < 2; ++k) {
    const testing::TPicture noise = testing::NoisePicture(width, height, 20, 50 + k);
    testing::TPicture scan{width, height, {}};
    // The pattern and the noise have the same width and height, so one index means the same pixel
    // in both.
    for (std::size_t i = 0; i < pattern.samples.size(); ++i) {
      scan.samples.push_back(static_cast<std::uint16_t>(60 + pattern.samples[i] + noise.samples[i]));
    }
    scans.push_back(scan);
  }
  return scans;
}

// Builds a printed line with its line end. Searching for the line end as well makes sure that the
// value stops there and has no further digits.
std::string Line(const std::string& label, const std::string& value) { return label + ": " + value + "\n"; }

// The first scan's output exactly as a run on it alone, then the split, each
// figure the correctly rounded value of the pair definitions.
TEST(CommandLine, RepeatPrintsTheFirstScanAsAloneThenTheSplit) {
  // The expected figures come from reference calculations on the pictures held in memory, not from
  // an earlier output of the program. The scans are stored as a BMP and a PNG, so a pair may mix
  // formats.
  TScratchDirectory folder;
  const std::vector<testing::TPicture> scans = TwoScans(40, 30);
  testing::WritePicture(folder.Path(), "a.bmp", scans[0], testing::TPictureFormat::Bitmap);
  testing::WritePicture(folder.Path(), "b.png", scans[1], testing::TPictureFormat::Png);
  const TProcessResult alone = RunCli("a.bmp");
  // Kept now, because the repeat run writes the same file name again.
  const std::string aloneResult = testing::ReadWholeFile("resultSD.csv");
  const TProcessResult repeat = RunCli("--repeat a.bmp b.png");
  EXPECT_EQ(repeat.status, 0) << repeat.output;
  // Must stop the test on failure: the split is cut off below at the length of the first output,
  // and substr would throw on an output shorter than that.
  ASSERT_EQ(repeat.output.substr(0, alone.output.size()), alone.output);
  EXPECT_EQ(testing::ReadWholeFile("resultSD.csv"), aloneResult);

  const testing::TReferenceSplit pair = testing::ReferencePairSplit(scans[0], scans[1], 1);
  const std::string split = repeat.output.substr(alone.output.size());
  // The reference holds variances, and the roots are taken when the text is made. The parts are
  // added as variances before the root: with 9 and 16 the total SD is 5, not 3 + 4 = 7.
  for (const std::string& line :
       {Line("Scans", "2"), Line("Mean - Scan 1", ExactDecimal(testing::ReferenceMean(scans[0]), 5)),
        Line("Temporal SD", RootDecimal(pair.temporal, 5)), Line("Fixed-pattern SD", RootDecimal(pair.fixed, 5)),
        Line("Total SD", RootDecimal(pair.temporal + pair.fixed, 5))}) {
    EXPECT_NE(split.find(line), std::string::npos) << line << " in\n" << split;
  }
  EXPECT_NE(split.find("Grain length - Fixed Hori.: "), std::string::npos) << split;
}

// Checks the header, the number of rows and one complete row, lag 3, against the reference.
TEST(CommandLine, RepeatWritesTheSplitProfileWithFiveDecimals) {
  TScratchDirectory folder;
  const std::vector<testing::TPicture> scans = TwoScans(30, 25);
  testing::WritePicture(folder.Path(), "a.pgm", scans[0], testing::TPictureFormat::Pgm);
  testing::WritePicture(folder.Path(), "b.pgm", scans[1], testing::TPictureFormat::Pgm);
  const TProcessResult result = RunCli("--repeat --lags=8 --profile split.csv a.pgm b.pgm");
  EXPECT_EQ(result.status, 0) << result.output;
  const std::string table = testing::ReadWholeFile("split.csv");
  EXPECT_EQ(table.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 9);  // the header and lags 1..8
  const testing::TReferenceSplit pair = testing::ReferencePairSplit(scans[0], scans[1], 8);
  // Divides the two variances exactly and takes the root last, so the ratio is rounded once.
  // Dividing two SDs already rounded to five decimals could change the last digit.
  auto ratio = [](const TExactRational& lag, const TExactRational& overall) {
    TExactRational square = lag / overall;
    square.canonicalize();
    return RootDecimal(square, 5);
  };
  std::string lag3 = "3";
  // The order of these four pairs is the order of the columns: vertical before horizontal, and
  // temporal before fixed within each. Every pair adds two columns, the SD at lag 3 and its ratio
  // to the overall SD of the same part.
  for (const auto& [lag, overall] : {std::pair{pair.temporalVertical[3], pair.temporal},
                                     std::pair{pair.fixedVertical[3], pair.fixed},
                                     std::pair{pair.temporalHorizontal[3], pair.temporal},
                                     std::pair{pair.fixedHorizontal[3], pair.fixed}}) {
    lag3.append(",").append(RootDecimal(lag, 5)).append(",").append(ratio(lag, overall));
  }
  lag3 += "\n";
  EXPECT_EQ(table.substr(0, table.find('\n') + 1),
            "lag,sd_t_v,ratio_t_v,sd_f_v,ratio_f_v,sd_t_h,ratio_t_h,sd_f_h,ratio_f_h\n");
  EXPECT_NE(table.find(lag3), std::string::npos) << lag3 << " in\n" << table;
}

// A scan beside itself: no temporal noise (its ratios NA, said so); scans
// whose noise runs against each other: a fixed-pattern variance below zero,
// written as 0 and said so.
TEST(CommandLine, RepeatWritesZeroAndNotAvailableAndSaysWhy) {
  // The first case has no difference between the scans, the second has no common pattern, so each
  // drives one part of the split to zero.
  TScratchDirectory folder;
  const std::vector<testing::TPicture> scans = TwoScans(30, 25);
  testing::WritePicture(folder.Path(), "a.pgm", scans[0], testing::TPictureFormat::Pgm);
  testing::TPicture up{30, 25, {}}, down{30, 25, {}};
  for (const std::uint16_t n : testing::NoisePicture(30, 25, 40, 3).samples) {
    // The two samples of a pixel always add up to 240: n = 10 gives 110 and 130. Where one scan is
    // brighter than its mean the other is darker, so their covariance is negative, and that is the
    // fixed-pattern variance.
    up.samples.push_back(static_cast<std::uint16_t>(100 + n));
    down.samples.push_back(static_cast<std::uint16_t>(140 - n));
  }
  testing::WritePicture(folder.Path(), "up.pgm", up, testing::TPictureFormat::Pgm);
  testing::WritePicture(folder.Path(), "down.pgm", down, testing::TPictureFormat::Pgm);

  const TProcessResult itself = RunCli("--repeat --profile itself.csv a.pgm a.pgm");
  EXPECT_EQ(itself.status, 0) << itself.output;
  // With no temporal part, the fixed-pattern SD and the total must both equal the first scan's own
  // SD. It is taken from the result file, before the next run replaces it.
  const std::string sd = testing::ResultFields(testing::ResultLines().at(0)).at(1);
  EXPECT_NE(itself.output.find("Temporal SD: 0.00000\nFixed-pattern SD: " + sd + "\nTotal SD: " + sd + "\n"),
            std::string::npos)
      << itself.output;
  EXPECT_NE(itself.output.find(RepeatNote(TRepeatNote::NoTemporalNoise) + "\n"), std::string::npos);
  const std::string table = testing::ReadWholeFile("itself.csv");
  // The line feed in front ties the text to the start of the lag 1 row, whose temporal SD is 0 and
  // whose ratio would be 0 over 0.
  EXPECT_NE(table.find("\n1,0.00000,NA,"), std::string::npos) << table;

  const TProcessResult opposed = RunCli("--repeat up.pgm down.pgm");
  EXPECT_EQ(opposed.status, 0) << opposed.output;
  EXPECT_NE(opposed.output.find("Fixed-pattern SD: 0.00000\n"), std::string::npos) << opposed.output;
  // The total is made of the parts as shown: the temporal SD and 0.
  const std::string lead = "Temporal SD: ";
  const std::size_t start = opposed.output.find(lead);
  // The value is cut out relative to this position, so the test cannot go on without it.
  ASSERT_NE(start, std::string::npos) << opposed.output;
  const std::size_t from = start + lead.size();
  // From behind the label up to the line end. The figure is compared as text, so the total must
  // match the temporal SD in each printed digit.
  const std::string temporal = opposed.output.substr(from, opposed.output.find('\n', from) - from);
  EXPECT_NE(opposed.output.find("Total SD: " + temporal + "\n"), std::string::npos) << opposed.output;
  EXPECT_NE(opposed.output.find(RepeatNote(TRepeatNote::FixedPatternBelowZero) + "\n"), std::string::npos);
}

// The rows cover three kinds of refusal: options that do not go with --repeat, scans that cannot
// be read or differ in size, and a region outside the picture. The last two rows are runs that
// must succeed, one of them with --repeat after the files.
TEST(CommandLine, RepeatRefusalsAndUsageErrors) {
  TScratchDirectory folder;
  const std::vector<testing::TPicture> scans = TwoScans(30, 25);
  testing::WritePicture(folder.Path(), "a.pgm", scans[0], testing::TPictureFormat::Pgm);
  testing::WritePicture(folder.Path(), "b.pgm", scans[1], testing::TPictureFormat::Pgm);
  testing::WritePicture(folder.Path(), "small.pgm", testing::Cropped(scans[1], 0, 0, 20, 25),
                        testing::TPictureFormat::Pgm);
  // The region 20,20,11,11 reaches to 20 + 11 = 31 in both directions on a picture of 30 x 25, one
  // pixel too far across. It counts as a usage error, status 2, while an unreadable or smaller
  // scan gives 1.
  const struct {
    const char* arguments;
    int status;
    const char* expectedText;
  } cases[] = {
      {"--repeat a.pgm", 2, "--repeat wants two or more scans of one target"},
      {"--repeat --table a.pgm b.pgm", 2, "--table, -o and --each belong to table mode"},
      {"--repeat -o t.csv a.pgm b.pgm", 2, "--table, -o and --each belong to table mode"},
      {"--repeat --tiles 8 a.pgm b.pgm", 2, "--level-plot measure one scan, not --repeat's scans"},
      {"--repeat --segment 16 a.pgm b.pgm", 2, "--peak-neighbours measure one scan, not --repeat's scans"},
      {"--repeat a.pgm missing.pgm", 1, "I can not open an input file.\nError：スキャン 2 (missing.pgm) を測定できません。"},
      {"--repeat a.pgm small.pgm", 1, "Error：スキャン 2 (small.pgm) のサイズ 20 x 25 がスキャン 1 の 30 x 25 と異なります。"},
      {"--repeat --region 20,20,11,11 a.pgm b.pgm", 2, "Error：指定した領域が画像からはみ出しています。"},
      {"--repeat --region=2,3,20,15 a.pgm b.pgm", 0, "Image Size X: 20\nImage Size Y: 15\n"},
      {"b.pgm a.pgm --repeat", 0, "Scans: 2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Written again before each row, because a successful run replaces it and the next refusal
    // needs a known earlier content.
    testing::WriteAllText("resultSD.csv", "earlier\r\n");
    const TProcessResult result = RunCli(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.output.find(c.expectedText), std::string::npos) << result.output;
    if (c.status != 0) {
      // A refused run must leave the user's previous result file as it was, byte for byte.
      EXPECT_EQ(testing::ReadWholeFile("resultSD.csv"), "earlier\r\n");
    }
  }
}

#if defined(MOTTLEX_CLI_DRAWS_PLOTS)
// The SVG holds its labels as text, so the title and two of the curve names can be searched for;
// the PNG run checks the signature.
TEST(CommandLine, RepeatDrawsBothProfiles) {
  TScratchDirectory folder;
  const std::vector<testing::TPicture> scans = TwoScans(60, 50);
  testing::WritePicture(folder.Path(), "a.pgm", scans[0], testing::TPictureFormat::Pgm);
  testing::WritePicture(folder.Path(), "b.pgm", scans[1], testing::TPictureFormat::Pgm);
  EXPECT_EQ(RunCli("--repeat --plot split.svg a.pgm b.pgm").status, 0);
  const std::string drawing = testing::ReadWholeFile("split.svg");
  EXPECT_EQ(drawing.rfind("<?xml", 0), 0u);
  for (const char* text : {"Repeat scans (2) of a.pgm", "Tate fixed pattern", "Yoko temporal"}) {
    EXPECT_NE(drawing.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(RunCli("--repeat --plot split.png a.pgm b.pgm").status, 0);
  EXPECT_EQ(testing::ReadWholeFile("split.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}
#endif

// Covers range errors, malformed numbers, missing values and options used in the wrong mode. The
// paths in a folder that does not exist are the exceptions with status 1: the command line is
// right, the writing fails.
TEST(CommandLine, RefusesBadSpectrumOptions) {
  TScratchDirectory folder;
  folder.WriteBitmap("stripes.bmp", testing::VerticalStripes());
  // The numbers sit at the edges of the ranges: 15 and 4097 for 16 to 4096, 1 and 2049 for 2 to
  // 2048. For --peak-ratio the lower end itself is excluded, so 1 is refused. Exponents are
  // refused even when the value would fit: 2.5e2 is 250 and 1e3 is 1000.
  const struct {
    const char* arguments;
    int status;
    const char* expectedText;
  } cases[] = {
      {"--segment 15 stripes.bmp", 2, "--segment wants a whole number from 16 to 4096"},
      {"--segment 4097 stripes.bmp", 2, "--segment wants a whole number from 16 to 4096"},
      {"--segment 2.5e2 stripes.bmp", 2, "--segment wants a whole number"},
      {"stripes.bmp --segment", 2, "--segment needs a value"},
      {"--peak-ratio 1 stripes.bmp", 2, "--peak-ratio wants a number above 1, at most 1000000"},
      {"--peak-ratio 0.5 stripes.bmp", 2, "--peak-ratio wants a number above 1"},
      {"--peak-ratio 1e3 stripes.bmp", 2, "--peak-ratio wants a number above 1"},
      {"--peak-ratio 1000001 stripes.bmp", 2, "--peak-ratio wants a number above 1"},
      {"--peak-ratio .5 stripes.bmp", 2, "--peak-ratio wants a number above 1"},
      {"--peak-neighbours 1 stripes.bmp", 2, "--peak-neighbours wants a whole number from 2 to 2048"},
      {"--peak-neighbours 2049 stripes.bmp", 2, "--peak-neighbours wants a whole number from 2 to 2048"},
      {"--peaks= stripes.bmp", 2, "--peaks needs a file name"},
      {"--peaks p.csv --table stripes.bmp", 2, "--peaks belongs to a run on one FILE"},
      {"--repeat --peaks p.csv stripes.bmp stripes.bmp", 2, "--peaks, --segment, --peak-ratio and"},
      {"--peaks no/such/folder.csv stripes.bmp", 1, "cannot write no/such/folder.csv"},
      {"--spectrum-plot out.jpg stripes.bmp", 2, "--spectrum-plot writes a .png or .svg file"},
      {"--spectrum= stripes.bmp", 2, "--spectrum needs a file name"},
      {"--spectrum-plot s.png --table stripes.bmp", 2, "--spectrum-plot belongs to a run on one FILE"},
      {"--spectrum no/such/folder.csv stripes.bmp", 1, "cannot write no/such/folder.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const TProcessResult result = RunCli(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.output.find(c.expectedText), std::string::npos) << result.output;
  }
}

}  // namespace
}  // namespace mottlex
