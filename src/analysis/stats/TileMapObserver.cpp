#include "stats/TileMapObserver.h"

#include <algorithm>
#include <variant>

#include "stats/NoiseSums.h"
#include "stats/TileMap.h"

namespace mottlex {
namespace {

// Rows arrive in the reader's order, top or bottom line first; the rows of a
// band of tiles arrive one after the other either way, so a band is complete
// after tileHeight of its rows. Rows below the last whole band are skipped.
class TTileMapObserver final : public TRowObserver {
 public:
  TTileMapObserver(const TTileSize& size, const std::optional<TImageRegion>& region, TNoiseProfile& profile)
      : size_(size), profile_(profile) {
    if (region) {
      map_.originX = region->x;
      map_.originY = region->y;
    }
  }

  void Begin(const TImageInfo& info) override {
    const auto grid = TileGridOf(size_, info);
    if (!std::holds_alternative<TTileGrid>(grid)) return;
    map_.size = size_.unit == TTileUnit::Automatic ? DefaultTileSize(info) : size_;
    map_.grid = std::get<TTileGrid>(grid);
    map_.tiles.resize(static_cast<std::size_t>(map_.grid.Tiles()));
    band_ = std::make_unique<TTileBandSums>(map_.grid.columns, map_.grid.tileWidth, info.maxValue);
    bottomUp_ = info.bottomUp;
  }

  void AddRow(std::int32_t row, const std::uint16_t* samples) override {
    if (!band_ || row >= map_.grid.rows * map_.grid.tileHeight) return;
    band_->AddRow(samples);
    if (++bandRows_ < map_.grid.tileHeight) return;
    const std::vector<TNoiseSums> tiles = band_->FinishBand();
    const std::int64_t first = map_.Index(row / map_.grid.tileHeight, 0);
    for (std::size_t k = 0; k < tiles.size(); ++k) {
      TTileSums& tile = map_.tiles[first + k];
      tile = TileSumsOf(tiles[k]);
      // The passes pair each row with the one read before it: from the
      // bottom up, that is the row below, and the differences change sign.
      if (bottomUp_) tile.verticalSum = -tile.verticalSum;
    }
    bandRows_ = 0;
  }

  void End() override {
    if (!band_) return;
    band_.reset();
    profile_.tiles = std::make_shared<const TTileMap>(std::move(map_));
  }

 private:
  TTileSize size_;
  TNoiseProfile& profile_;
  TTileMap map_;
  std::unique_ptr<TTileBandSums> band_;
  std::int32_t bandRows_ = 0;
  bool bottomUp_ = false;
};

}  // namespace

std::unique_ptr<TRowObserver> TileMapObserver(const TTileSize& size, const std::optional<TImageRegion>& region,
                                              TNoiseProfile& profile) {
  return std::make_unique<TTileMapObserver>(size, region, profile);
}

}  // namespace mottlex
