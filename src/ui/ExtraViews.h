// The profile window's views that need more than its numbers: the tile map
// over the image (the Tile size field and the Tile map check box), and the
// Noise against level and Spectrum plots. Each is measured off the window's
// thread, of the image or region on show, only while the user asks for it:
// the map ticked or the plot's tab chosen. Execute's run never measures
// them.
#pragma once

#include <optional>
#include <string>

#include "CheckBox.h"
#include "Edit.h"
#include "ExtraProfile.h"
#include "ImagePane.h"
#include "PaintBox.h"
#include "PlotViews.h"

namespace mottlex {

class TExtraViews {
 public:
  // Works the tile map over `pane` with `tileSize` and `tileMap`; repaints
  // `plot` when what it shows arrives.
  TExtraViews(TImagePane& pane, TEdit& tileSize, TCheckBox& tileMap, TPaintBox& plot);

  // The image (empty: none) and region on show. `measuredAgain`: a run has
  // just read the file, so what was measured of it before may be out of
  // date.
  void Follow(const std::string& path, const std::optional<TImageRegion>& region, bool measuredAgain);
  // The user has finished editing the tile size, or (un)ticked the map.
  void TileSizeEdited();
  void TileMapClicked();
  // The plot shown now.
  void ShowPlot(TPlotNeeds needs);

  // What a plot that `needs` this draws: `numbers`, or the profile measured
  // with the tiles or the spectra (or one that says why there is none yet).
  const TNoiseProfile& ProfileFor(TPlotNeeds needs, const TNoiseProfile& numbers) const;
  // Whether the tiles or the spectra are being measured.
  bool Measuring() const { return tiles_.Pending() || spectrum_.Pending(); }

 private:
  bool TilesWanted() const;
  void Measure();
  void ShowTiles();
  // Why the tiles cannot be measured, or an empty string.
  std::string TileRefusal() const;

  TImagePane& pane_;
  TEdit& tileSizeEdit_;
  TCheckBox& tileMapBox_;
  TPaintBox& plot_;
  std::string path_;
  std::optional<TImageRegion> region_;
  TPlotNeeds plotShown_ = TPlotNeeds::Numbers;
  // The size typed, or why it is refused.
  std::optional<TTileSize> tileSize_ = TTileSize{};
  std::string tileSizeProblem_;
  TNoiseProfile refusedTiles_;  // says why, for the plot
  std::string noteShown_;  // the refusal this put in the status line
  TExtraProfile tiles_;
  TExtraProfile spectrum_;
};

}  // namespace mottlex
