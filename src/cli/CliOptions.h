// What the command line asks for, read from its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image/ImageRegion.h"
#include "image/TileGrid.h"
#include "stats/NoiseSpectrum.h"

namespace mottlex {

struct TCliOptions {
  std::vector<std::string> inputs;
  std::optional<std::string> plotPath;     // --plot FILE.png|FILE.svg
  std::optional<std::string> profilePath;  // --profile FILE.csv
  std::optional<int> lags;                 // --lags N
  std::optional<TImageRegion> region;      // --region X,Y,W,H
  bool table = false;                      // --table
  bool repeat = false;                     // --repeat: the inputs are repeat scans
  std::optional<int> workers;              // -j N
  std::optional<std::string> tablePath;    // -o FILE
  std::optional<std::string> eachFolder;   // --each DIR
  std::optional<TTileSize> tiles;               // --tiles SIZE
  std::optional<std::string> tileTablePath;     // --tile-table FILE.csv
  std::optional<std::string> tileMapPath;       // --tile-map FILE.png|FILE.svg
  std::optional<std::string> levelPlotPath;     // --level-plot FILE.png|FILE.svg
  std::optional<std::string> spectrumPath;      // --spectrum FILE.csv (a table: DIR)
  std::optional<std::string> spectrumPlotPath;  // --spectrum-plot FILE.png|FILE.svg
  std::optional<std::string> peaksPath;         // --peaks FILE.csv
  std::optional<int> segment;                   // --segment N
  std::optional<double> peakRatio;              // --peak-ratio R
  std::optional<int> peakNeighbours;            // --peak-neighbours N
  bool help = false;
  bool version = false;  // --version

  // Whether the run must gather the noise profile.
  bool WantsProfile() const { return plotPath || profilePath || lags; }
  // Whether the run cuts the image into tiles: --tiles, or any tile output
  // (then with the default size).
  bool WantsTiles() const { return tiles || tileTablePath || tileMapPath || levelPlotPath; }
  // The tile size the run is given.
  std::optional<TTileSize> TileSize() const {
    if (!WantsTiles()) return std::nullopt;
    return tiles.value_or(TTileSize{});
  }
  // Whether it must compute the noise power spectra.
  bool WantsSpectrum() const {
    return spectrumPath || spectrumPlotPath || peaksPath || segment || peakRatio || peakNeighbours;
  }
  // The segment length and peak thresholds asked for, defaults elsewhere.
  TSpectrumSettings SpectrumSettings() const;
};

struct TParsedOptions {
  TCliOptions options;
  std::string error;  // empty when the arguments are usable
};

// Reads the arguments. Whether they ask for a table is known only once the
// folders among the inputs are: ModeError then checks the combination.
TParsedOptions ParseCliOptions(const std::vector<std::string>& arguments);

// Empty when `options` make a usable table (`table`: the inputs ask for one),
// a usable run on repeat scans, or a usable single run; otherwise the usage
// error.
std::string ModeError(const TCliOptions& options, bool table);

// "X,Y,W,H" in non-negative whole numbers; nullopt when malformed.
std::optional<TImageRegion> ParseRegion(const std::string& text);

// The text of --help.
const char* CliUsage();

}  // namespace mottlex
