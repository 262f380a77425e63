// Orientations apart from any file: each hands on the displayed picture in
// the order it states, turning in memory only when the sides swap, and a
// row observer (what the window's view will be fed) sees every row as it
// is displayed, left to right.
#include "image/OrientedRows.h"

#include <gtest/gtest.h>

#include "image/RowObserver.h"

namespace mottlex {
namespace {

using Picture = std::vector<std::vector<std::uint16_t>>;  // rows, top first

class TListedRows final : public TRowReader {
 public:
  TListedRows(Picture rows, std::uint32_t maxValue, int failingRow = -1)
      : rows_(std::move(rows)), failingRow_(failingRow) {
    info_.width = static_cast<std::int32_t>(rows_.front().size());
    info_.height = static_cast<std::int32_t>(rows_.size());
    info_.maxValue = maxValue;
    info_.pixelsPerMetreX = 1000;
    info_.pixelsPerMetreY = 2000;
  }
  const TImageInfo& Info() const override { return info_; }
  TLoadFailure ReadRow(std::uint16_t* samples) override {
    if (next_ == failingRow_) return TLoadOutcome::CorruptImage;
    std::copy(rows_[next_].begin(), rows_[next_].end(), samples);
    ++next_;
    return {};
  }

 private:
  Picture rows_;
  int failingRow_;
  int next_ = 0;
  TImageInfo info_;
};

// Keeps what it is shown, row by row.
class TPictureObserver final : public TRowObserver {
 public:
  void Begin(const TImageInfo& info) override {
    picture.assign(static_cast<std::size_t>(info.height), std::vector<std::uint16_t>(static_cast<std::size_t>(info.width)));
  }
  void AddRow(std::int32_t row, const std::uint16_t* samples) override {
    std::copy(samples, samples + picture[row].size(), picture[row].begin());
  }
  void End() override { ended = true; }
  Picture picture;
  bool ended = false;
};

// The stored picture: 5 rows of 3, every sample distinct.
Picture Stored(std::uint16_t scale) {
  Picture rows(5, std::vector<std::uint16_t>(3));
  for (std::size_t r = 0; r < 5; ++r) {
    for (std::size_t c = 0; c < 3; ++c) rows[r][c] = static_cast<std::uint16_t>((10 * r + c) * scale);
  }
  return rows;
}

// The displayed picture of each orientation, written out by hand: a b c /
// d e f / ... as stored, turned and mirrored as the TIFF Orientation says.
Picture Displayed(int orientation, std::uint16_t scale) {
  const Picture s = Stored(scale);
  Picture d;
  const int w = 3;
  const int h = 5;
  const bool swapped = orientation >= 5;
  const int width = swapped ? h : w;
  const int height = swapped ? w : h;
  for (int y = 0; y < height; ++y) {
    std::vector<std::uint16_t> row;
    for (int x = 0; x < width; ++x) {
      switch (orientation) {
        case 1: row.push_back(s[y][x]); break;
        case 2: row.push_back(s[y][w - 1 - x]); break;
        case 3: row.push_back(s[h - 1 - y][w - 1 - x]); break;
        case 4: row.push_back(s[h - 1 - y][x]); break;
        case 5: row.push_back(s[x][y]); break;
        case 6: row.push_back(s[h - 1 - x][y]); break;
        case 7: row.push_back(s[h - 1 - x][w - 1 - y]); break;
        case 8: row.push_back(s[x][w - 1 - y]); break;
      }
    }
    d.push_back(row);
  }
  return d;
}

TEST(OrientedRows, ObserversSeeTheDisplayedPictureInEveryOrientation) {
  for (const std::uint16_t scale : {1, 1000}) {  // turned in bytes, and in 16-bit words
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE("orientation " + std::to_string(orientation) + ", scale " + std::to_string(scale));
      TPictureObserver observer;
      auto rows = ObservedRows(
          OrientedRows(std::make_unique<TListedRows>(Stored(scale), scale == 1 ? 255U : 65535U),
                       OrientationOf(static_cast<std::uint32_t>(orientation))),
          {&observer});
      const TImageInfo info = rows->Info();
      const bool swapped = orientation >= 5;
      EXPECT_EQ(info.width, swapped ? 5 : 3);
      EXPECT_EQ(info.height, swapped ? 3 : 5);
      EXPECT_EQ(info.pixelsPerMetreX, swapped ? 2000 : 1000);
      std::vector<std::uint16_t> row(static_cast<std::size_t>(info.width));
      for (std::int32_t r = 0; r < info.height; ++r) ASSERT_FALSE(rows->ReadRow(row.data()));
      EXPECT_TRUE(observer.ended);
      EXPECT_EQ(observer.picture, Displayed(orientation, scale));
    }
  }
}

TEST(OrientedRows, OnlyTheSwappingOrientationsAreTurnedWithinTheirBound) {
  EXPECT_FALSE(CheckTurnable(TOrientation::BottomRight, 65535, 32767, 65535));
  EXPECT_FALSE(CheckTurnable(TOrientation::RightTop, 16384, 16384, 255));
  EXPECT_EQ(CheckTurnable(TOrientation::RightTop, 16384, 16385, 255), TLoadOutcome::TurnedTooLarge);
  EXPECT_FALSE(CheckTurnable(TOrientation::LeftBottom, 16384, 8192, 256));
  EXPECT_EQ(CheckTurnable(TOrientation::LeftBottom, 16384, 8193, 256), TLoadOutcome::TurnedTooLarge);
  EXPECT_EQ(OrientationOf(0), TOrientation::TopLeft);
  EXPECT_EQ(OrientationOf(9), TOrientation::TopLeft);
}

TEST(OrientedRows, AStoredRowThatFailsEndsTheTurnAtTheFirstRow) {
  auto rows = OrientedRows(std::make_unique<TListedRows>(Stored(1), 255, 3), TOrientation::RightTop);
  std::vector<std::uint16_t> row(5);
  EXPECT_EQ(rows->ReadRow(row.data()), TLoadOutcome::CorruptImage);
}

}  // namespace
}  // namespace mottlex
