/*
 * Turns the command line into a TCliOptions or one error sentence, and holds the help text.
 * ParseCliOptions refuses flags that were given a value, hands CLI11 the arguments in reverse,
 * then lets a table of checking functions turn each option's text into a typed field. A check
 * returns an empty string for success, and the first sentence that is not empty ends the parsing.
 * Which options go together depends on the mode, so ModeError judges that separately, on options
 * already parsed. No image is opened here: a region is checked for its form, not for whether it
 * fits.
 */
#include "CliOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <variant>

#include "stats/NoiseProfile.h"
#include "stats/NoiseSums.h"

namespace mottlex {
namespace {

// One literal, with the limits and defaults written out as plain numbers. Changing a constant such
// as kMaxWorkers does not change this text, so both have to be edited together, and a new entry in
// kValueOptions needs its own lines here.
const char* const kUsage =
    "Usage: mottlex-cli [--lags N] [--plot FILE.png|FILE.svg] [--profile FILE.csv]\n"
    "                   [--tiles SIZE] [--tile-table FILE.csv]\n"
    "                   [--tile-map FILE.png|FILE.svg] [--level-plot FILE.png|FILE.svg]\n"
    "                   [--spectrum FILE.csv] [--spectrum-plot FILE.png|FILE.svg]\n"
    "                   [--peaks FILE.csv] [--segment N] [--peak-ratio R]\n"
    "                   [--peak-neighbours N] [--region X,Y,W,H] [-j N] FILE\n"
    "       mottlex-cli [--table] [-j N] [-o TABLE.csv] [--each DIR] [--lags N]\n"
    "                   [--tiles SIZE] [--spectrum DIR] [--segment N]\n"
    "                   [--peak-ratio R] [--peak-neighbours N]\n"
    "                   [--region X,Y,W,H] FILE|FOLDER...\n"
    "       mottlex-cli --repeat [--lags N] [--plot FILE.png|FILE.svg]\n"
    "                   [--profile FILE.csv] [--region X,Y,W,H] [-j N] FILE FILE...\n"
    "       mottlex-cli --help | --version\n"
    "\n"
    "An option's value follows it as the next argument or joined to it:\n"
    "--lags 10 or --lags=10, -j 4 or -j4. \"--\" ends the options, so that a\n"
    "FILE may begin with \"-\".\n"
    "\n"
    "Measures the noise of the gray-scale image FILE, exactly as the window's\n"
    "Execute button does, and writes the 21 statistics to \"resultSD.csv\" in\n"
    "the current directory (replacing an earlier one).\n"
    "\n"
    "FILE may be a BMP (8-bit, uncompressed or RLE8, its palette's grays\n"
    "measured; 24- or 32-bit whose every pixel is gray), a PNG (gray 1-16 bits;\n"
    "palette or RGB if every pixel is gray and opaque), a TIFF (first page; gray\n"
    "of 1-16 bits, signed or not, with an opaque alpha, palette or RGB if every\n"
    "pixel is gray and opaque; turned as its Orientation says) or a PGM/PPM/PBM\n"
    "(plain or binary, maxval up to 65535), from 11 x 11 up to 65535 pixels a\n"
    "side and 2^31 - 1 pixels in all. Values are measured in the file's own\n"
    "units (0-255, 0-65535 or 0-maxval). JPEG is refused: lossy compression\n"
    "changes the very noise being measured.\n"
    "\n"
    "  -j N              measures FILE on up to N threads, 1..256 (default:\n"
    "                    MOTTLEX_THREADS, else the number of processors); the\n"
    "                    results are the same on any number\n"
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
    "The noise power spectrum (any of the options below): each row (Hori.) and\n"
    "column (Vert.) is cut into segments of N pixels from its start, each\n"
    "segment's own mean taken out, and |DFT_k|^2 / N averaged over them, for\n"
    "k = 0..N/2 at k/N cycles per pixel. Printed after the fields: the segment\n"
    "length each direction used and its periodic components (\"Periodic -\n"
    "Vert.: 0.12500 c/px, period 8.00 px, amplitude 3.2, +18.2 dB over the\n"
    "background, 12.5 % of the variance\"; c/mm and mm too when the file states\n"
    "its resolution), or none; \"Long periods - Vert.: ...\" when the power rises\n"
    "towards periods as long as the segment. A periodic component is a bin (or\n"
    "two) standing narrowly above the background fitted to the bins around it,\n"
    "by at least the ratio below and by more than the spread of the average of\n"
    "that many segments can explain (about one false alarm in 10,000 images):\n"
    "  --spectrum FILE   writes the spectrum: direction,k,freq_cpp,freq_cpmm,power\n"
    "                    (v first, then h), one line a bin\n"
    "  --spectrum-plot FILE  draws both spectra and their backgrounds on a\n"
    "                    logarithmic power axis, the peaks labelled with their\n"
    "                    period, into a PNG or SVG\n"
    "  --peaks FILE      writes the periodic components: direction,k,freq_cpp,\n"
    "                    freq_cpmm,period_px,period_mm,amplitude,excess_db,share\n"
    "                    (v first, then h), one line a component\n"
    "  --segment N       the segment length, 16..4096 (default 256; a shorter\n"
    "                    side uses its own length, and the vertical segment of an\n"
    "                    image wider than 4096 is at most 2^24 / width rows, a\n"
    "                    power of two)\n"
    "  --peak-ratio R    the least excess of a periodic component over the\n"
    "                    background, as a ratio of powers (default 2, that is\n"
    "                    3 dB; above 1)\n"
    "  --peak-neighbours N  the bins on each side the background is fitted to,\n"
    "                    beyond a bin's immediate neighbours, 2..2048 (default 3);\n"
    "                    the strongest five components are printed\n"
    "\n"
    "  --region X,Y,W,H  measures only the W x H pixels whose top-left corner is\n"
    "                    X pixels from the left and Y from the top of the picture\n"
    "                    as displayed: the result is that of a file holding only\n"
    "                    this rectangle. It must lie inside the image and be at\n"
    "                    least 11 x 11 (otherwise the run's message, exit status 2).\n"
    "                    The log gets the line \"Region: X,Y,W,H\" after its first.\n"
    "\n"
    "The tile map (any of the options below): the image (or region) cut into\n"
    "whole tiles from its top-left corner, each measured on its own (mean, SD,\n"
    "lag-1 ratios of pairs inside the tile); the partial tiles at the right and\n"
    "bottom edges are left out. After the fields: the tiles, those left out,\n"
    "the mean and the SD of the tile means, the RMS of the tile SDs, the lowest\n"
    "and highest tile SD (and where) and their ratio, five decimals.\n"
    "  --tiles SIZE      the tile side: 64 or 64px (pixels, at least 2), or\n"
    "                    1.27mm (millimetres, by the resolution the file states).\n"
    "                    Default: 1.27mm when the file states a resolution, else\n"
    "                    64px. A tile larger than the image, or millimetres for a\n"
    "                    file without a resolution: the run's message, exit 2\n"
    "  --tile-table FILE writes one line per tile:\n"
    "                    row,col,x,y,width,height,count,mean,sd,ratio1_v,ratio1_h\n"
    "                    (x, y: the tile's top-left pixel in the image; the\n"
    "                    ratios are empty for a tile without noise)\n"
    "  --tile-map FILE   draws the image in gray with the tiles coloured by their\n"
    "                    SD, and a legend, into a PNG or an SVG (by its ending)\n"
    "  --level-plot FILE draws each tile's SD against its mean, the whole image's\n"
    "                    point marked, into a PNG or an SVG\n"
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
    "                    of processors; each image on one thread)\n"
    "  -o FILE           writes the table to FILE instead of standard output; FILE\n"
    "                    appears only once the table is complete\n"
    "  --each DIR        also writes each image's result file to DIR/NAME.csv\n"
    "                    (NAME: the image's file name, e.g. scan01.png.csv)\n"
    "  --lags N          the lag up to which grain lengths are sought, 10..1000\n"
    "                    (default 64)\n"
    "  --tiles SIZE      adds the columns tiles,tile_sd_rms,tile_mean_sd,\n"
    "                    tile_sd_min,tile_sd_max (an image whose tiles the size\n"
    "                    does not fit gets the run's message)\n"
    "  --spectrum DIR    also writes each image's spectrum to DIR/NAME.spectrum.csv\n"
    "Any of --spectrum, --segment, --peak-ratio and --peak-neighbours adds the\n"
    "columns peak_v,period_v_px,peak_h,period_h_px,excess_v_db,excess_h_db: the\n"
    "strongest periodic component of each direction, in cycles per pixel (five\n"
    "decimals), its period in pixels (two decimals) and its excess over the\n"
    "background in dB (one decimal); empty when there is none.\n"
    "While a table is made, a progress line is shown on standard error when it\n"
    "is a terminal.\n"
    "\n"
    "Repeat scans: --repeat with two to 64 FILEs, scans of one target of one size\n"
    "and bit depth. The first FILE is measured as above (its \"resultSD.csv\",\n"
    "log lines and fields); the others are read beside it, and after the fields\n"
    "come the noise that changes from scan to scan (temporal: the scanner's) and\n"
    "the noise every scan shares (the fixed pattern: the print's), five decimals:\n"
    "  Scans, Mean - Scan 1.., Mean difference (largest), Pixel difference\n"
    "  (largest), Temporal SD, Fixed-pattern SD, Total SD, Grain length -\n"
    "  Temporal Vert., Temporal Hori., Fixed Vert., Fixed Hori.\n"
    "then notes (a fixed-pattern variance below zero, by chance, is shown as 0,\n"
    "and Total SD is then Temporal SD; a ratio to an SD of 0 is NA). With\n"
    "--repeat, --lags, --plot and --profile give the temporal and fixed-pattern\n"
    "profiles (the plot: temporal ratios dashed, fixed-pattern ratios solid; the\n"
    "profile file: lag, sd_t_v, ratio_t_v, sd_f_v, ratio_f_v, sd_t_h, ratio_t_h,\n"
    "sd_f_h, ratio_f_h), and --region measures the same rectangle of every scan.\n"
    "The tile options (--tiles, --tile-table, --tile-map, --level-plot) and the\n"
    "spectrum options (--spectrum, --spectrum-plot, --segment, --peak-ratio,\n"
    "--peak-neighbours) measure one scan, and --table, -o and --each belong to\n"
    "table mode: with --repeat each is a usage error (exit status 2). -j N\n"
    "caps the threads the scans are read and measured on.\n"
    "  --repeat          the FILEs are repeat scans of one target\n"
    "\n"
    "Files: every file is written whole or not at all: into a temporary file\n"
    "beside it, synced to the disk and renamed over it, so that a failure (a\n"
    "full disk) leaves the earlier file as it was and says why (\"cannot write\n"
    "FILE: No space left on device\", exit status 1). Through a link, the file it\n"
    "names is replaced; a device or a FIFO is written directly, never replaced.\n"
    "An empty file name is a usage error.\n"
    "\n"
    "  --version         prints the program's version and those of the libpng,\n"
    "                    libtiff, FFTW and Qt it runs with (\"Qt: not available\"\n"
    "                    when the plot module cannot be loaded)\n"
    "\n"
    "Exit status:\n"
    "  0  measured (\"Success!!\"), or the image has no noise; in table mode:\n"
    "     every image was\n"
    "  1  the input, the result file, a plot, the profile, tile table, spectrum or\n"
    "     peaks file or standard output failed (see the log line or standard\n"
    "     error); in table mode: any image failed, or the table could not be\n"
    "     written; with --repeat: any scan, or the scans together, were refused\n"
    "  2  usage error, or (one FILE) a --region or a --tiles size that does not\n"
    "     fit the image\n"
    "  3  the image is smaller than 11 x 11 pixels (message on standard error)\n";

// Bounds -j in every mode, whether it counts the threads on one image or the images measured at a
// time.
constexpr int kMaxWorkers = 256;

// `text` is taken by value because it is lowered in place: "SCAN.PNG" matches ".png". `ending` is
// compared as it stands, so it must be given in lower case.
bool EndsWith(std::string text, const std::string& ending) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  // The size test comes first, since the subtraction of unsigned sizes would wrap round for a text
  // shorter than the ending.
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::optional<int> WholeNumber(const std::string& text) {
  // Nine digits make at most 999999999, which fits an int, so std::stoi cannot throw for range.
  // Signs, spaces and points are refused: "-5" and "+5" give no value, while "007" gives 7.
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
  return std::stoi(text);
}

// ---- The options that take a value -------------------------------------------
// Each check stores the value or says, in the words of --help, what is wrong.

using TStoreValue = std::string (*)(const std::string& value, TCliOptions& options);

// The shared check of the options that draw a picture; `option` is there just to begin the
// message. `path` is written once both tests have passed, so a refused name leaves it as it was.
// The test is on the ending alone, not on whether the file can be written.
std::string StorePicture(const char* option, const std::string& value, std::optional<std::string>& path) {
  if (value.empty()) return std::string(option) + " needs a file name";
  if (!EndsWith(value, ".png") && !EndsWith(value, ".svg")) return std::string(option) + " writes a .png or .svg file";
  path = value;
  return "";
}

std::string StorePlot(const std::string& value, TCliOptions& options) {
  return StorePicture("--plot", value, options.plotPath);
}

std::string StoreProfile(const std::string& value, TCliOptions& options) {
  // An empty name gets here from "--profile=" or from an empty argument; without this test it
  // would be stored as a path that counts as given.
  if (value.empty()) return "--profile needs a file name";
  options.profilePath = value;
  return "";
}

std::string StoreLags(const std::string& value, TCliOptions& options) {
  // The value is stored before it is checked, so a number out of range stays in the options. That
  // does no harm as long as callers stop at a non-empty message, as StoreValues does. The lower
  // limit here is that of a run on one image; ModeError asks for more in a table.
  options.lags = WholeNumber(value);
  if (!options.lags || *options.lags < 1 || *options.lags > kMaxProfileLags) {
    return "--lags wants a whole number from 1 to " + std::to_string(kMaxProfileLags);
  }
  return "";
}

std::string StoreRegion(const std::string& value, TCliOptions& options) {
  // Just the four numbers are read here. Whether the rectangle lies inside the image cannot be
  // known before the image is opened.
  options.region = ParseRegion(value);
  if (!options.region) return "--region wants X,Y,W,H in whole pixels, e.g. 100,200,512,512";
  return "";
}

std::string StoreTiles(const std::string& value, TCliOptions& options) {
  // The variant holds either the size or the reason it was refused. The reason is put into words
  // behind the option's name, and options.tiles stays unset.
  const std::variant<TTileSize, TTileSizeProblem> size = ParseTileSize(value);
  if (const TTileSizeProblem* problem = std::get_if<TTileSizeProblem>(&size)) {
    return "--tiles: " + TileSizeProblemText(*problem);
  }
  options.tiles = std::get<TTileSize>(size);
  return "";
}

std::string StoreTileTable(const std::string& value, TCliOptions& options) {
  if (value.empty()) return "--tile-table needs a file name";
  options.tileTablePath = value;
  return "";
}

std::string StoreTileMap(const std::string& value, TCliOptions& options) {
  return StorePicture("--tile-map", value, options.tileMapPath);
}

std::string StoreLevelPlot(const std::string& value, TCliOptions& options) {
  return StorePicture("--level-plot", value, options.levelPlotPath);
}

std::string StoreWorkers(const std::string& value, TCliOptions& options) {
  // The same store-then-check order as in StoreLags: WholeNumber gives no value for text such as
  // "four" or "-1", and the first test catches that before the value is read.
  options.workers = WholeNumber(value);
  if (!options.workers || *options.workers < 1 || *options.workers > kMaxWorkers) {
    return "-j wants a whole number from 1 to " + std::to_string(kMaxWorkers);
  }
  return "";
}

std::string StoreTablePath(const std::string& value, TCliOptions& options) {
  if (value.empty()) return "-o needs a file name";
  options.tablePath = value;
  return "";
}

std::string StoreEachFolder(const std::string& value, TCliOptions& options) {
  if (value.empty()) return "--each needs a folder";
  options.eachFolder = value;
  return "";
}

std::string StoreSpectrum(const std::string& value, TCliOptions& options) {
  // The same text is a file for one image and a folder for a table. The mode is not known while
  // options are stored, so the message names both.
  if (value.empty()) return "--spectrum needs a file name (a folder for a table)";
  options.spectrumPath = value;
  return "";
}

std::string StoreSpectrumPlot(const std::string& value, TCliOptions& options) {
  return StorePicture("--spectrum-plot", value, options.spectrumPlotPath);
}

std::string StorePeaks(const std::string& value, TCliOptions& options) {
  if (value.empty()) return "--peaks needs a file name";
  options.peaksPath = value;
  return "";
}

std::string StoreSegment(const std::string& value, TCliOptions& options) {
  options.segment = WholeNumber(value);
  // The message is built from the same constants as the test, so the two cannot drift apart.
  if (!options.segment || *options.segment < kMinSegmentLength || *options.segment > kMaxSegmentLength) {
    return "--segment wants a whole number from " + std::to_string(kMinSegmentLength) + " to " +
           std::to_string(kMaxSegmentLength);
  }
  return "";
}

// A plain decimal number: digits with at most one point ("10", "6.5").
std::optional<double> DecimalNumber(const std::string& text) {
  // Takes "10" and "6.5"; refuses ".5", "5.", "1.2.3", "-2" and "1e3". The digits are tested
  // before the conversion because std::from_chars alone would accept an exponent or a minus sign.
  const bool plain = !text.empty() && text.size() <= 20 && text.front() != '.' && text.back() != '.' &&
                     std::count(text.begin(), text.end(), '.') <= 1 &&
                     std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; });
  if (!plain) return std::nullopt;
  double value = 0;
  // std::from_chars ignores the locale, so the point is the decimal separator whatever the user's
  // settings are.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A conversion that stops early would leave part of the text unread, so reaching the very end is
  // part of success.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string StorePeakRatio(const std::string& value, TCliOptions& options) {
  options.peakRatio = DecimalNumber(value);
  // The lower limit itself is refused and the upper one is allowed: "1" fails, "1.01" passes. The
  // message spells out both limits as plain text, so it must be edited along with kMinPeakRatio
  // and kMaxPeakRatio.
  if (!options.peakRatio || !(*options.peakRatio > kMinPeakRatio) || *options.peakRatio > kMaxPeakRatio) {
    return "--peak-ratio wants a number above 1, at most 1000000 (e.g. 10 or 6.5)";
  }
  return "";
}

std::string StorePeakNeighbours(const std::string& value, TCliOptions& options) {
  options.peakNeighbours = WholeNumber(value);
  if (!options.peakNeighbours || *options.peakNeighbours < kMinPeakNeighbours ||
      *options.peakNeighbours > kMaxPeakNeighbours) {
    return "--peak-neighbours wants a whole number from " + std::to_string(kMinPeakNeighbours) + " to " +
           std::to_string(kMaxPeakNeighbours);
  }
  return "";
}

// Ties an option's spelling to the function that checks and stores its text.
struct TValueOption {
  const char* name;  // as CLI11 declares it: "--lags", "-j"
  TStoreValue store;
};

// An entry here is enough for ParseCliOptions to declare the option to CLI11 and for StoreValues
// to check it. The order of the entries has no effect on the order of the checks, which follows
// the command line. Rules about the mode an option belongs to are kept in ModeError.
const TValueOption kValueOptions[] = {
    {"--plot", StorePlot},             {"--profile", StoreProfile},         {"--lags", StoreLags},
    {"--region", StoreRegion},         {"-j", StoreWorkers},                {"-o", StoreTablePath},
    {"--each", StoreEachFolder},       {"--tiles", StoreTiles},             {"--tile-table", StoreTileTable},
    {"--tile-map", StoreTileMap},      {"--level-plot", StoreLevelPlot},    {"--spectrum", StoreSpectrum},
    {"--spectrum-plot", StoreSpectrumPlot}, {"--segment", StoreSegment},    {"--peak-ratio", StorePeakRatio},
    {"--peak-neighbours", StorePeakNeighbours}, {"--peaks", StorePeaks},
};

// ---- Parsing -----------------------------------------------------------------
// CLI11 splits the arguments (both GNU forms: "--lags 10" and "--lags=10",
// "-j 4" and "-j4"; "--" ends the options); our own checks then give the
// messages --help speaks of.

struct TOptionText {
  // Neither pointer is owned: this one points into kValueOptions, and `parsed` belongs to the
  // CLI::App, so an entry is of use only while that app lives.
  const TValueOption* option;
  CLI::Option* parsed;
  // CLI11 writes here through a reference taken when the option was declared, so the entry must
  // not move between declaring and parsing.
  std::string text;
};

// Stores the value options in the order they were given; the first problem.
std::string StoreValues(const CLI::App& app, const std::vector<TOptionText>& texts, TCliOptions& options) {
  // Going by the order given makes the reported problem the leftmost one on the command line. An
  // option given twice has kept just its last text by now: after "--lags 0 --lags 10" the check
  // sees "10" and the 0 is never complained about.
  for (const CLI::Option* given : app.parse_order()) {
    const auto entry = std::find_if(texts.begin(), texts.end(), [&](const TOptionText& t) { return t.parsed == given; });
    // Flags and the FILE arguments have no entry in `texts`; CLI11 has already written them into
    // the options.
    if (entry == texts.end()) continue;
    const std::string problem = entry->option->store(entry->text, options);
    if (!problem.empty()) return problem;
  }
  return "";
}

// The options that take no value. Given one ("--table=yes"), CLI11 would
// try to read it as true or false.
constexpr const char* kFlags[] = {"--help", "--table", "--repeat", "--version"};

std::string FlagValueError(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    // What follows "--" is a file name, even one that reads "--table=yes".
    if (argument == "--") break;
    const std::size_t equals = argument.find('=');
    // rfind with position 0 tests for the prefix alone. From "--table=yes" the name "--table" is
    // cut and refused, while "--lags=5" passes because "--lags" is not among the flags.
    if (argument.rfind("--", 0) != 0 || equals == std::string::npos) continue;
    const std::string name = argument.substr(0, equals);
    if (std::find(std::begin(kFlags), std::end(kFlags), name) != std::end(kFlags)) return name + " takes no value";
  }
  return "";
}

// CLI11 wants the arguments last first. "--name=" gives an empty value, as
// in GNU programs (CLI11 alone would take the next argument instead).
std::vector<std::string> ReversedForParsing(const std::vector<std::string>& arguments) {
  std::vector<std::string> split;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    // Set at the "--" itself, so that a file named "--plot=" after it is passed on whole.
    optionsEnded = optionsEnded || argument == "--";
    // More than three characters means that at least one stands between "--" and "=". The first
    // "=" must also be the last character, so "--plot=a=" keeps its value "a=".
    const bool emptyValue = !optionsEnded && argument.size() > 3 && argument.rfind("--", 0) == 0 &&
                            argument.back() == '=' && argument.find('=') == argument.size() - 1;
    if (emptyValue) {
      // Name and empty value are pushed in reading order, as the whole list is turned round at the
      // end: "--plot=" and "a.bmp" become "--plot", "", "a.bmp" and are returned as "a.bmp", "",
      // "--plot". StorePicture then reports the missing file name.
      split.push_back(argument.substr(0, argument.size() - 1));
      split.emplace_back();
    } else {
      split.push_back(argument);
    }
  }
  return {split.rbegin(), split.rend()};
}

}  // namespace

// On failure `error` holds one sentence and the options may be partly filled, so callers must look
// at `error` first. It stays empty for --help and --version.
TParsedOptions ParseCliOptions(const std::vector<std::string>& arguments) {
  TParsedOptions parsed;
  // Done before CLI11 sees the arguments, because the library would read the text after the "="
  // itself.
  parsed.error = FlagValueError(arguments);
  if (!parsed.error.empty()) return parsed;
  CLI::App app;
  app.set_help_flag();  // the help text is ours
  // Lets unknown options through to app.remaining(), where they get this program's own message in
  // place of a library exception.
  app.allow_extras();
  app.add_flag("-h,--help", parsed.options.help);
  app.add_flag("--version", parsed.options.version);
  app.add_flag("--table", parsed.options.table);
  app.add_flag("--repeat", parsed.options.repeat);
  // Sized once and never grown: add_option below keeps references to the `text` members, which a
  // reallocation would leave dangling.
  std::vector<TOptionText> texts(std::size(kValueOptions));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i].option = &kValueOptions[i];
    // Each value is taken as plain text, so that the conversion and its messages stay with the
    // store functions. With TakeLast a repeated option is no error; its last value counts.
    texts[i].parsed = app.add_option(kValueOptions[i].name, texts[i].text)
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  // A name without dashes declares a positional argument, so the inputs are collected in the order
  // they were given.
  app.add_option("FILE", parsed.options.inputs);

  std::vector<std::string> reversed = ReversedForParsing(arguments);
  try {
    // This overload of parse reads its vector from the back, hence the reversed copy.
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch& error) {
    // The only mismatch left to the library: an option at the end without
    // its value ("--lags: 1 required TEXT missing").
    const std::string text = error.what();
    // ArgumentMismatch derives from ParseError and so has to be caught before it. The library's
    // text is kept up to the colon: "--lags: 1 required TEXT missing" becomes "--lags needs a
    // value".
    parsed.error = text.substr(0, text.find(':')) + " needs a value";
    return parsed;
  } catch (const CLI::ParseError& error) {
    parsed.error = error.what();
    return parsed;
  }
  // Leaves before unknown options, values and missing files are looked at, so "--help --lags 0"
  // still gets the help.
  if (parsed.options.help || parsed.options.version) return parsed;
  // CLI11 also lists the "--" that ends the options among the extras.
  for (const std::string& extra : app.remaining()) {
    if (extra == "--") continue;
    parsed.error = "unknown option " + extra;
    return parsed;
  }
  parsed.error = StoreValues(app, texts, parsed.options);
  // A problem with a value takes precedence over a missing FILE.
  if (parsed.error.empty() && parsed.options.inputs.empty()) parsed.error = "no FILE given";
  return parsed;
}

TSpectrumSettings TCliOptions::SpectrumSettings() const {
  TSpectrumSettings settings;
  // Options that were not given fall back to defaults: the segment length to its constant, the
  // peak settings to what a fresh TSpectrumSettings holds.
  settings.segmentLength = segment.value_or(kDefaultSegmentLength);
  settings.peaks.ratio = peakRatio.value_or(settings.peaks.ratio);
  settings.peaks.neighbours = peakNeighbours.value_or(settings.peaks.neighbours);
  return settings;
}

// Returns the first conflict found, or an empty string. `table` comes from the caller because
// --table is not the sole way into table mode: several inputs or a folder lead there too.
std::string ModeError(const TCliOptions& options, bool table) {
  // Judged before `table` and without looking at it, since repeat scans are several inputs as well
  // and would otherwise be held to the rules of a table. --lags, --plot, --profile, --region and
  // -j pass.
  if (options.repeat) {
    if (options.inputs.size() < 2) return "--repeat wants two or more scans of one target";
    if (options.table || options.tablePath || options.eachFolder) {
      return "--repeat measures one set of scans: --table, -o and --each belong to table mode";
    }
    if (options.tiles || options.tileTablePath || options.tileMapPath || options.levelPlotPath) {
      return "--tiles, --tile-table, --tile-map and --level-plot measure one scan, not --repeat's scans";
    }
    if (options.WantsSpectrum()) {
      return "--spectrum, --spectrum-plot, --peaks, --segment, --peak-ratio and --peak-neighbours measure one scan, "
             "not --repeat's scans";
    }
    return "";
  }
  if (table) {
    // A table has one line per image, so options that name a single output for one image are
    // refused. --tiles and --spectrum are not: they add columns or write into a folder.
    if (options.plotPath || options.profilePath) {
      return "--plot and --profile belong to a run on one FILE, not to a table";
    }
    if (options.tileTablePath || options.tileMapPath || options.levelPlotPath) {
      return "--tile-table, --tile-map and --level-plot belong to a run on one FILE, not to a table";
    }
    if (options.spectrumPlotPath) return "--spectrum-plot belongs to a run on one FILE, not to a table";
    if (options.peaksPath) return "--peaks belongs to a run on one FILE, not to a table";
    // StoreLags lets any number from 1 through, but the table has a column for each lag up to
    // kResultLags, so a shorter profile could not fill them.
    if (options.lags && *options.lags < kResultLags) {
      return "--lags wants at least " + std::to_string(kResultLags) + " in a table, which shows lags 1 to " +
             std::to_string(kResultLags);
    }
    return "";
  }
  // Reached for a run on one FILE, which prints its fields and has no table to write.
  if (options.tablePath || options.eachFolder) {
    return "-o and --each belong to table mode (add --table)";
  }
  return "";
}

std::optional<TImageRegion> ParseRegion(const std::string& text) {
  std::optional<int> numbers[4];
  std::size_t start = 0;
  for (int k = 0; k < 4; ++k) {
    // The first three fields end at a comma and the fourth takes all that is left. In "1,2,3,4,5"
    // the fourth is "4,5", which WholeNumber refuses; "1,2,3" runs out of commas and fails on the
    // next line.
    const std::size_t comma = k < 3 ? text.find(',', start) : text.size();
    if (comma == std::string::npos) return std::nullopt;
    numbers[k] = WholeNumber(text.substr(start, comma - start));
    // Also refuses empty fields, spaces and minus signs, so "1, 2,3,4" is no region.
    if (!numbers[k]) return std::nullopt;
    start = comma + 1;
  }
  // The order of the text is that of the fields: left, top, width, height. A width or height of 0
  // passes here.
  return TImageRegion{*numbers[0], *numbers[1], *numbers[2], *numbers[3]};
}

const char* CliUsage() { return kUsage; }

}  // namespace mottlex
