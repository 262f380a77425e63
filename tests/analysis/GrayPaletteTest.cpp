// Palettes in the abstract: which are the identity, what each makes of its
// indices, and that the rows are read a second time only for a palette
// with both gray and colour entries.
#include "decode/GrayPalette.h"

#include <gtest/gtest.h>

namespace mottlex {
namespace {

using Rows = std::vector<std::vector<std::uint16_t>>;

// Rows from memory; one of them may fail.
class TListedRows final : public TRowReader {
 public:
  // The default of -1 matches no row, since next_ starts at 0 and only grows. At least one row is
  // needed, because the width is taken from the first; the body reads rows_ because the parameter
  // has been moved from by then.
  explicit TListedRows(Rows rows, int failingRow = -1) : rows_(std::move(rows)), failingRow_(failingRow) {
    info_.width = static_cast<std::int32_t>(rows_.front().size());
    info_.height = static_cast<std::int32_t>(rows_.size());
  }
  const TImageInfo& Info() const override { return info_; }
  // The failing row leaves samples and next_ alone, so asking again fails again. There is no check
  // against the end: a caller may ask for no more rows than the height in Info().
  TLoadFailure ReadRow(std::uint16_t* samples) override {
    if (next_ == failingRow_) return TLoadOutcome::InputTruncated;
    std::copy(rows_[next_].begin(), rows_[next_].end(), samples);
    ++next_;
    return {};
  }

 private:
  Rows rows_;
  int failingRow_;
  int next_ = 0;
  TImageInfo info_;
};

std::vector<TPaletteEntry> Grays(std::initializer_list<std::uint16_t> levels) {
  std::vector<TPaletteEntry> entries;
  for (const std::uint16_t level : levels) entries.push_back({level, level, level});
  return entries;
}

// After a failure `outcomes` is one longer than `rows`: it ends with the failure, whose row is not
// kept.
struct TReadBack {
  std::vector<TLoadOutcome> outcomes;  // of each row
  Rows rows;
  TImageInfo info;
  int reopened = 0;
};

// Reads the indices through the palette until a row fails. Each reopening hands out a fresh reader
// at row 0 with the same failing row, and the count tells whether a first look was taken. `info`
// is copied before any row is read here, so it shows what was settled from the palette and that
// look alone.
TReadBack ReadThrough(const TGrayPalette& palette, const Rows& indices, int failingRow = -1) {
  TReadBack back;
  auto reopen = [&] {
    ++back.reopened;
    return std::make_unique<TListedRows>(indices, failingRow);
  };
  auto rows = DisplayedPaletteRows(std::make_unique<TListedRows>(indices, failingRow), palette, reopen);
  back.info = rows->Info();
  for (std::size_t r = 0; r < indices.size(); ++r) {
    std::vector<std::uint16_t> row(indices.front().size());
    const TLoadOutcome outcome = rows->ReadRow(row.data()).value_or(TLoadOutcome::Loaded);
    back.outcomes.push_back(outcome);
    if (outcome != TLoadOutcome::Loaded) break;
    back.rows.push_back(row);
  }
  return back;
}

// Identity asks for more than grays: entry i must be level i, and indices and levels must have the
// same depth. Grays 0, 2, 4 fail on the levels; 0, 1 with 1-bit indices fail on depth, as 1 is the
// top of one range but only 1 of 255 in the other.
TEST(GrayPalette, IdentityIsEntryIEqualToGrayIThroughout) {
  EXPECT_TRUE(TGrayPalette(Grays({0, 1, 2, 3}), 8, 8).IsIdentity()) << "a short identity palette";
  EXPECT_TRUE(TGrayPalette({}, 8, 8).IsIdentity()) << "no palette";
  EXPECT_FALSE(TGrayPalette(Grays({0, 2, 4}), 8, 8).IsIdentity());
  EXPECT_FALSE(TGrayPalette({{0, 0, 0}, {1, 1, 2}}, 8, 8).IsIdentity());
  EXPECT_FALSE(TGrayPalette(Grays({0, 1}), 1, 8).IsIdentity()) << "1-bit indices against 8-bit levels";
  EXPECT_TRUE(TGrayPalette(Grays({0, 2, 4}), 8, 8).IsAllGray());
  EXPECT_FALSE(TGrayPalette({{0, 0, 0}, {1, 1, 2}}, 8, 8).IsAllGray());
}

TEST(GrayPalette, IndicesBecomeTheLevelsOfAGrayPalette) {
  const TReadBack back = ReadThrough(TGrayPalette(Grays({0, 250, 4, 9}), 8, 8), {{0, 1, 2}, {3, 3, 1}});
  EXPECT_EQ(back.rows, (Rows{{0, 250, 4}, {9, 9, 250}}));
  EXPECT_EQ(back.info.maxValue, 255U);
  EXPECT_FALSE(back.info.paletteIndices);
  EXPECT_EQ(back.reopened, 0) << "an all-gray palette needs no first look";
}

// The description follows the levels, not the 1-bit indices that were stored.
TEST(GrayPalette, LevelsOfSixteenBitsAreDescribedSo) {
  const TReadBack back = ReadThrough(TGrayPalette(Grays({1000, 60000}), 1, 16), {{0, 1, 1}});
  EXPECT_EQ(back.rows, (Rows{{1000, 60000, 60000}}));
  EXPECT_EQ(back.info.bitsPerSample, 16);
  EXPECT_EQ(back.info.maxValue, 65535U);
}

// Two entries allow the indices 0 and 1, so the 2 in the second row has none. The first row must
// still load: the error belongs to the row that holds the index.
TEST(GrayPalette, AnIndexWithoutEntryIsCorruptAtItsRow) {
  const TReadBack back = ReadThrough(TGrayPalette(Grays({3, 2}), 8, 8), {{0, 1}, {1, 2}});
  EXPECT_EQ(back.outcomes, (std::vector{TLoadOutcome::Loaded, TLoadOutcome::CorruptImage}));
}

// Only entry 3 is coloured, so the choice hangs on whether an index 3 occurs. Without one the rows
// become gray levels, {2, 2} turning into {30, 30}; with one, all rows stay indices, even the
// first, which uses gray entries only.
TEST(GrayPalette, MixedPalettesLookAtEveryIndexFirst) {
  std::vector<TPaletteEntry> mixed = Grays({10, 20, 30, 40});
  mixed[3] = {1, 2, 3};
  const TGrayPalette palette(mixed, 8, 8);

  const TReadBack grayUsed = ReadThrough(palette, {{0, 1}, {2, 2}});
  EXPECT_EQ(grayUsed.reopened, 1);
  EXPECT_EQ(grayUsed.rows, (Rows{{10, 20}, {30, 30}}));
  EXPECT_FALSE(grayUsed.info.paletteIndices);

  const TReadBack colourUsed = ReadThrough(palette, {{0, 1}, {2, 3}});
  EXPECT_EQ(colourUsed.reopened, 1);
  EXPECT_EQ(colourUsed.rows, (Rows{{0, 1}, {2, 3}}));
  EXPECT_TRUE(colourUsed.info.paletteIndices);

  // The first look stops where the reading fails; the measuring reading
  // fails at the same row.
  const TReadBack failing = ReadThrough(palette, {{0, 1}, {2, 3}}, 1);
  // The 3 sits in the row that cannot be read, so the first look met gray entries only and the
  // image counts as gray.
  EXPECT_FALSE(failing.info.paletteIndices);
  EXPECT_EQ(failing.outcomes, (std::vector{TLoadOutcome::Loaded, TLoadOutcome::InputTruncated}));
}

}  // namespace
}  // namespace mottlex
