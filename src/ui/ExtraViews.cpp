/*
 * Works out which extra measurements, tiles or spectrum, the map and the plot on show need, and
 * hands the results to them. A change of image, region, tile size, tick box or plot ends in
 * Measure(), which renews or drops both wishes and refreshes the views at once. Profiles that
 * arrive later come in through the callbacks given at construction.
 */
#include "ExtraViews.h"

#include <variant>

namespace mottlex {
namespace {

const char* const kMeasuringTiles = "Measuring the tiles...";
const char* const kMeasuringSpectrum = "Measuring the spectrum...";

}  // namespace

TExtraViews::TExtraViews(TImagePane& pane, TEdit& tileSize, TCheckBox& tileMap, TPaintBox& plot)
    : pane_(pane),
      tileSizeEdit_(tileSize),
      tileMapBox_(tileMap),
      plot_(plot),
      tiles_(kMeasuringTiles, [this] { ShowTiles(); }),
      spectrum_(kMeasuringSpectrum, [this] { plot_.Invalidate(); }) {}

void TExtraViews::Follow(const std::string& path, const std::optional<TImageRegion>& region, bool measuredAgain) {
  path_ = path;
  region_ = region;
  // Must precede Measure(), which would otherwise find the kept profiles matching and show the
  // numbers from before.
  if (measuredAgain) {
    tiles_.Forget();
    spectrum_.Forget();
  }
  Measure();
}

// An empty field is the default size; anything else as --tiles takes it.
void TExtraViews::TileSizeEdited() {
  const std::string text = tileSizeEdit_.Text();
  // Afterwards either the size or the problem is set, not both; without a size Measure() drops the
  // tiles and ProfileFor() returns the refusal.
  tileSize_.reset();
  tileSizeProblem_.clear();
  if (text.empty()) {
    tileSize_ = TTileSize{};
  } else {
    const std::variant<TTileSize, TTileSizeProblem> parsed = ParseTileSize(text);
    if (const auto* size = std::get_if<TTileSize>(&parsed)) {
      tileSize_ = *size;
    } else {
      tileSizeProblem_ = "Error: " + TileSizeProblemText(std::get<TTileSizeProblem>(parsed));
    }
  }
  refusedTiles_.message = tileSizeProblem_;
  Measure();
}

void TExtraViews::TileMapClicked() { Measure(); }

void TExtraViews::ShowPlot(TPlotNeeds needs) {
  plotShown_ = needs;
  Measure();
}

// For a plot of plain numbers the result refers to the caller's own argument, which must outlive
// its use.
const TNoiseProfile& TExtraViews::ProfileFor(TPlotNeeds needs, const TNoiseProfile& numbers) const {
  switch (needs) {
    case TPlotNeeds::Tiles: return tileSize_ ? tiles_.Profile() : refusedTiles_;
    case TPlotNeeds::Spectrum: return spectrum_.Profile();
    case TPlotNeeds::Numbers: break;
  }
  return numbers;
}

bool TExtraViews::TilesWanted() const { return tileMapBox_.Checked() || plotShown_ == TPlotNeeds::Tiles; }

// Asks for what the map and the plot shown need, and nothing else.
void TExtraViews::Measure() {
  if (TilesWanted() && tileSize_) {
    TMeasureExtras extras;
    extras.tiles = tileSize_;
    tiles_.Want(path_, region_, extras);
  } else {
    tiles_.Drop();
  }
  if (plotShown_ == TPlotNeeds::Spectrum) {
    TMeasureExtras extras;
    extras.spectrum = TSpectrumSettings{};
    spectrum_.Want(path_, region_, extras);
  } else {
    spectrum_.Drop();
  }
  // Needed after a Drop() as well, to take down a map or note that is no longer wanted.
  ShowTiles();
  plot_.Invalidate();
}

std::string TExtraViews::TileRefusal() const {
  if (!TilesWanted() || path_.empty()) return "";
  if (!tileSize_) return tileSizeProblem_;
  const TNoiseProfile& measured = tiles_.Profile();
  // While measuring, the message is only progress text; it is a refusal once the profile is ready
  // but holds no measurement.
  return tiles_.Ready() && !measured.measured ? measured.message : "";
}

// The map over the image while ticked and measured; a refusal in the status
// line, taken back once it no longer holds (unless another note replaced it).
void TExtraViews::ShowTiles() {
  const TNoiseProfile& measured = tiles_.Profile();
  const bool shown = tileMapBox_.Checked() && tiles_.Ready() && measured.measured && measured.tiles;
  pane_.SetTiles(shown ? measured.tiles : nullptr, measured.maxValue);
  const std::string refusal = TileRefusal();
  if (!refusal.empty()) {
    pane_.SetNote(refusal);
  } else if (!noteShown_.empty() && pane_.Note() == noteShown_) {
    pane_.SetNote("");
  }
  // Remembered so that the next call can tell its own note from one set elsewhere.
  noteShown_ = refusal;
  // Measure() redraws the plot itself; this serves the call made when tiles arrive.
  if (plotShown_ == TPlotNeeds::Tiles) plot_.Invalidate();
}

}  // namespace mottlex
