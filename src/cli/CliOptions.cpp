#include "CliOptions.h"

#include <algorithm>
#include <cctype>

#include "stats/NoiseProfile.h"
#include "stats/NoiseSums.h"

namespace mottlex {
namespace {

const char* const kUsage =
    "Usage: mottlex-cli [--lags N] [--plot FILE.png|FILE.svg] [--profile FILE.csv]\n"
    "                   [--region X,Y,W,H] FILE\n"
    "       mottlex-cli [--table] [-j N] [-o TABLE.csv] [--each DIR] [--lags N]\n"
    "                   [--region X,Y,W,H] FILE|FOLDER...\n"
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
    "The noise profile (any of the options below): the deviation and ratio of\n"
    "every lag up to N, and the grain length of each direction (the lag at which\n"
    "the ratio first reaches sqrt(0.95)), printed after the fields:\n"
    "  --lags N          profile to lag N, 1..1000 (default 64; never past the\n"
    "                    image's shorter side less one)\n"
    "  --plot FILE       draws the ratio against the lag into FILE, a PNG or an\n"
    "                    SVG (by its ending), 800 x 500; needs no display\n"
    "  --profile FILE    writes the profile table: lag, vertical SD, ratio and\n"
    "                    count, horizontal SD, ratio and count; one line a lag\n"
    "\n"
    "  --region X,Y,W,H  measures only the W x H pixels whose top-left corner is\n"
    "                    X pixels from the left and Y from the top of the picture\n"
    "                    as displayed: the result is that of a file holding only\n"
    "                    this rectangle. It must lie inside the image and be at\n"
    "                    least 11 x 11 (otherwise the run's message, exit status 2)\n"
    "\n"
    "Table mode: more than one input, a FOLDER (the .bmp .png .tif .tiff .pgm\n"
    ".ppm .pbm .pnm files directly in it, any case, sorted by name), or --table.\n"
    "Each image is measured as above, but no \"resultSD.csv\" is written; the\n"
    "table gets one line per image, in the order given, under the header\n"
    "  file,outcome,width,height,bits,region,sd,rv1..rv10,rh1..rh10,grain_v,grain_h\n"
    "outcome is \"measured\", \"no noise\" or the run's message; width and height\n"
    "are the size measured (the region's when one is given); sd and the ratios\n"
    "rvJ (vertical) and rhJ (horizontal) have five decimals; the grain lengths\n"
    "are in pixels with two decimals, \"> N\" when the ratio stays below the mark\n"
    "up to lag N. Fields without a value are empty. Comma-separated, quoted where\n"
    "needed, LF line ends. A failed image also gets \"mottlex-cli: FILE: message\"\n"
    "on standard error; the others go on, and so does an image that --region\n"
    "does not fit (its line gets the region's message). A folder that cannot be\n"
    "read is a failed line; one without images adds no lines.\n"
    "  --table           a table even for one FILE\n"
    "  -j N              measures N images at a time, 1..256 (default: the number\n"
    "                    of processors)\n"
    "  -o FILE           writes the table to FILE instead of standard output; FILE\n"
    "                    appears only once the table is complete\n"
    "  --each DIR        also writes each image's result file to DIR/NAME.csv\n"
    "                    (NAME: the image's file name, e.g. scan01.png.csv)\n"
    "  --lags N          the lag up to which grain lengths are sought, 10..1000\n"
    "                    (default 64)\n"
    "While a table is made, a progress line is shown on standard error when it\n"
    "is a terminal.\n"
    "\n"
    "Exit status:\n"
    "  0  measured (\"Success!!\"), or the image has no noise; in table mode:\n"
    "     every image was\n"
    "  1  the input, the result file, the plot, the profile file or standard\n"
    "     output failed (see the log line or standard error); in table mode: any\n"
    "     image failed, or the table could not be written\n"
    "  2  usage error, or (one FILE) a --region that does not fit the image\n"
    "  3  the image is smaller than 11 x 11 pixels (message on standard error)\n";

constexpr int kMaxWorkers = 256;

bool EndsWith(std::string text, const std::string& ending) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::optional<int> WholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
  return std::stoi(text);
}

// Reads the value of option `name` at arguments[i + 1]; empty when missing.
std::optional<std::string> ValueOf(const std::vector<std::string>& arguments, std::size_t& i) {
  if (i + 1 >= arguments.size()) return std::nullopt;
  return arguments[++i];
}

bool TakesValue(const std::string& name) {
  return name == "--plot" || name == "--profile" || name == "--lags" || name == "--region" || name == "-j" ||
         name == "-o" || name == "--each";
}

std::string StoreValue(const std::string& name, const std::string& value, TCliOptions& options) {
  if (name == "--plot") {
    if (!EndsWith(value, ".png") && !EndsWith(value, ".svg")) return "--plot writes a .png or .svg file";
    options.plotPath = value;
  } else if (name == "--profile") {
    options.profilePath = value;
  } else if (name == "--lags") {
    options.lags = WholeNumber(value);
    if (!options.lags || *options.lags < 1 || *options.lags > kMaxProfileLags) {
      return "--lags wants a whole number from 1 to " + std::to_string(kMaxProfileLags);
    }
  } else if (name == "--region") {
    options.region = ParseRegion(value);
    if (!options.region) return "--region wants X,Y,W,H in whole pixels, e.g. 100,200,512,512";
  } else if (name == "-j") {
    options.workers = WholeNumber(value);
    if (!options.workers || *options.workers < 1 || *options.workers > kMaxWorkers) {
      return "-j wants a whole number from 1 to " + std::to_string(kMaxWorkers);
    }
  } else if (name == "-o") {
    if (value.empty()) return "-o needs a file name";
    options.tablePath = value;
  } else {
    if (value.empty()) return "--each needs a folder";
    options.eachFolder = value;
  }
  return "";
}

std::string ReadOption(const std::vector<std::string>& arguments, std::size_t& i, TCliOptions& options) {
  const std::string name = arguments[i];
  if (name == "--help" || name == "-h") {
    options.help = true;
    return "";
  }
  if (name == "--table") {
    options.table = true;
    return "";
  }
  if (!TakesValue(name)) return "unknown option " + name;
  const std::optional<std::string> value = ValueOf(arguments, i);
  if (!value) return name + " needs a value";
  return StoreValue(name, *value, options);
}

}  // namespace

TParsedOptions ParseCliOptions(const std::vector<std::string>& arguments) {
  TParsedOptions parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      parsed.error = ReadOption(arguments, i, parsed.options);
      if (!parsed.error.empty() || parsed.options.help) return parsed;
    } else {
      parsed.options.inputs.push_back(argument);
    }
  }
  if (parsed.options.inputs.empty()) parsed.error = "no FILE given";
  return parsed;
}

std::string ModeError(const TCliOptions& options, bool table) {
  if (table) {
    if (options.plotPath || options.profilePath) {
      return "--plot and --profile belong to a run on one FILE, not to a table";
    }
    if (options.lags && *options.lags < kResultLags) {
      return "--lags wants at least " + std::to_string(kResultLags) + " in a table, which shows lags 1 to " +
             std::to_string(kResultLags);
    }
    return "";
  }
  if (options.workers || options.tablePath || options.eachFolder) {
    return "-j, -o and --each belong to table mode (add --table)";
  }
  return "";
}

std::optional<TImageRegion> ParseRegion(const std::string& text) {
  std::optional<int> numbers[4];
  std::size_t start = 0;
  for (int k = 0; k < 4; ++k) {
    const std::size_t comma = k < 3 ? text.find(',', start) : text.size();
    if (comma == std::string::npos) return std::nullopt;
    numbers[k] = WholeNumber(text.substr(start, comma - start));
    if (!numbers[k]) return std::nullopt;
    start = comma + 1;
  }
  return TImageRegion{*numbers[0], *numbers[1], *numbers[2], *numbers[3]};
}

const char* CliUsage() { return kUsage; }

}  // namespace mottlex
