#include "CliOptions.h"

#include <algorithm>
#include <cctype>

#include "NoiseProfile.h"

namespace mottlex {
namespace {

const char* const kUsage =
    "Usage: mottlex-cli [--lags N] [--plot FILE.png|FILE.svg] [--profile FILE.csv] FILE\n"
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
    "Exit status:\n"
    "  0  measured (\"Success!!\"), or the image has no noise\n"
    "  1  the input, the result file, the plot or the profile file failed (see the\n"
    "     log line or standard error)\n"
    "  2  usage error\n"
    "  3  the image is smaller than 11 x 11 pixels (message on standard error)\n";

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

std::string ReadOption(const std::vector<std::string>& arguments, std::size_t& i, TCliOptions& options) {
  const std::string name = arguments[i];
  if (name == "--help" || name == "-h") {
    options.help = true;
    return "";
  }
  if (name != "--plot" && name != "--profile" && name != "--lags") return "unknown option " + name;
  const std::optional<std::string> value = ValueOf(arguments, i);
  if (!value) return name + " needs a value";
  if (name == "--plot") {
    if (!EndsWith(*value, ".png") && !EndsWith(*value, ".svg")) return "--plot writes a .png or .svg file";
    options.plotPath = value;
  } else if (name == "--profile") {
    options.profilePath = value;
  } else {
    options.lags = WholeNumber(*value);
    if (!options.lags || *options.lags < 1 || *options.lags > kMaxProfileLags) {
      return "--lags wants a whole number from 1 to " + std::to_string(kMaxProfileLags);
    }
  }
  return "";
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
  else if (parsed.options.inputs.size() > 1) parsed.error = "only one FILE may be given";
  return parsed;
}

const char* CliUsage() { return kUsage; }

}  // namespace mottlex
