/*
 * Checks a rectangle against an image's size and supplies two row readers: one over the pixel
 * store, one that cuts the rectangle out of another reader's rows. The cutting reader pulls whole
 * source rows into its own buffer and hands on only the wanted columns, so it works on any source
 * whose Info tells the row and column order truly.
 */
#include "image/ImageRegion.h"

#include <algorithm>
#include <vector>

namespace mottlex {
namespace {

class TStoreRows final : public TRowReader {
 public:
  TStoreRows(const TGrayImage& image, const TImageInfo& info, bool topLineFirst)
      : image_(image), info_(info) {
    info_.width = image.width;
    info_.height = image.height;
    info_.bottomUp = !topLineFirst;
  }
  const TImageInfo& Info() const override { return info_; }
  TLoadFailure ReadRow(std::uint16_t* samples) override {
    // Store row 0 is the picture's bottom line, so reading top line first counts down: at height
    // 100 the first call takes row 99.
    const std::int32_t storeRow = info_.bottomUp ? next_ : info_.height - 1 - next_;
    ++next_;
    const std::uint8_t* row = image_.samples[storeRow];
    std::copy(row, row + info_.width, samples);
    return {};
  }

 private:
  const TGrayImage& image_;
  TImageInfo info_;
  std::int32_t next_ = 0;
};

class TRegionRows final : public TRowReader {
 public:
  // Member order matters: info_ is taken from rows_, and row_ gets the full source width before
  // info_.width shrinks to the region's.
  TRegionRows(std::unique_ptr<TRowReader> rows, const TImageRegion& region)
      : rows_(std::move(rows)), region_(region), info_(rows_->Info()), row_(info_.width) {
    // The rows to skip before the region, and the first column taken, in
    // the order the source gives them.
    const std::int32_t fromTop = region.y;
    // For a height of 100, y 10 and region height 30, a bottom-up source has 100 - 10 - 30 = 60
    // rows to pass first.
    const std::int32_t fromBottom = info_.height - region.y - region.height;
    skip_ = info_.bottomUp ? fromBottom : fromTop;
    firstColumn_ = info_.mirrored ? info_.width - region.x - region.width : region.x;
    info_.width = region.width;
    info_.height = region.height;
  }

  const TImageInfo& Info() const override { return info_; }

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    // Skipping waits for the first ReadRow, so failures while skipping reach the caller; later
    // calls find skip_ at 0.
    for (; skip_ > 0; --skip_) {
      if (const TLoadFailure failure = rows_->SkipRow(row_.data())) return failure;
    }
    if (const TLoadFailure failure = rows_->ReadRow(row_.data())) return failure;
    std::copy_n(row_.begin() + firstColumn_, region_.width, samples);
    return {};
  }

 private:
  std::unique_ptr<TRowReader> rows_;
  TImageRegion region_;
  TImageInfo info_;
  std::vector<std::uint16_t> row_;  // a whole source row
  std::int32_t skip_;
  std::int32_t firstColumn_;
};

}  // namespace

std::string RegionText(const TImageRegion& region) {
  return std::to_string(region.x) + "," + std::to_string(region.y) + "," + std::to_string(region.width) + "," +
         std::to_string(region.height);
}

TLoadFailure CheckRegion(const TImageRegion& region, std::int32_t width, std::int32_t height) {
  // The sums are made in 64 bits, so a huge x plus width cannot overflow and pass as inside.
  const bool inside = region.x >= 0 && region.y >= 0 && region.width >= 0 && region.height >= 0 &&
                      std::int64_t{region.x} + region.width <= width &&
                      std::int64_t{region.y} + region.height <= height;
  // Tested before the size, so a 5 x 5 region beyond the edge reports RegionOutside.
  if (!inside) return TLoadOutcome::RegionOutside;
  if (region.width < 11 || region.height < 11) return TLoadOutcome::RegionTooSmall;
  return {};
}

std::unique_ptr<TRowReader> StoreRows(const TGrayImage& image, const TImageInfo& info, bool topLineFirst) {
  return std::make_unique<TStoreRows>(image, info, topLineFirst);
}

std::unique_ptr<TRowReader> RegionRows(std::unique_ptr<TRowReader> rows, const TImageRegion& region) {
  return std::make_unique<TRegionRows>(std::move(rows), region);
}

}  // namespace mottlex
