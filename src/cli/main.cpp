// mottlex-cli: one analysis run from the command line, as the window's
// Execute would do it.
#include <cstring>
#include <iostream>
#include <string>

#include "AnalysisRun.h"
#include "ConsoleReporter.h"
#include "Exceptions.h"
#include "FloatText.h"

namespace {

constexpr int kExitMeasured = 0;  // success, or an image without noise
constexpr int kExitFailed = 1;    // any other way out of a run
constexpr int kExitUsage = 2;
constexpr int kExitInvalidOp = 3;  // image too small to measure

const char* const kUsage =
    "Usage: mottlex-cli FILE\n"
    "       mottlex-cli --help\n"
    "\n"
    "Measures the noise of the gray-scale image FILE, exactly as the window's\n"
    "Execute button does, and writes the 21 statistics to \"resultSD.csv\" in\n"
    "the current directory (replacing an earlier one).\n"
    "\n"
    "FILE may be a BMP (8-bit, uncompressed or RLE8; 24- or 32-bit whose every\n"
    "pixel is gray), a PNG (gray 1-16 bits; palette or RGB if every pixel is\n"
    "gray and opaque), a TIFF (gray or gray RGB, 8 or 16 bits, first page) or a\n"
    "PGM/PPM/PBM (plain or binary, maxval up to 65535), from 11 x 11 up to\n"
    "65535 pixels a side and 2^31 - 1 pixels in all. Values are measured in the\n"
    "file's own units (0-255, 0-65535 or 0-maxval). JPEG is refused: lossy\n"
    "compression changes the very noise being measured.\n"
    "\n"
    "Standard output gets the run's log lines, one per line, then the fields\n"
    "the window shows: the image size and the lag-1 and lag-2 ratios of both\n"
    "directions, rounded to four decimals:\n"
    "  Image Size X, Image Size Y, Stdev - Hori., Stdev - Hori2,\n"
    "  Stdev - Vert., Stdev - Vert2\n"
    "\n"
    "Exit status:\n"
    "  0  measured (\"Success!!\"), or the image has no noise\n"
    "  1  the input or the result file failed (see the log line)\n"
    "  2  usage error\n"
    "  3  the image is smaller than 11 x 11 pixels (message on standard error)\n";

int UsageError(const std::string& problem) {
  std::cerr << "mottlex-cli: " << problem << "\n\n" << kUsage;
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  bool havePath = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      std::cout << kUsage;
      return kExitMeasured;
    }
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      return UsageError("unknown option " + argument);
    } else if (havePath) {
      return UsageError("only one FILE may be given");
    } else {
      path = argument;
      havePath = true;
    }
  }
  if (!havePath) return UsageError("no FILE given");

  mottlex::UseLocaleDecimalSeparator();
  mottlex::TConsoleReporter reporter(std::cout);
  try {
    const mottlex::TRunEnd end = mottlex::RunAnalysis(path, reporter);
    reporter.PrintFields();
    return end == mottlex::TRunEnd::Failed ? kExitFailed : kExitMeasured;
  } catch (const mottlex::EInvalidOp& error) {
    reporter.PrintFields();
    std::cerr << "mottlex-cli: " << error.Message() << '\n';
    return kExitInvalidOp;
  }
}
