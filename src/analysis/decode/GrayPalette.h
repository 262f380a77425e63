// Palette images, as the bitmap and TIFF readers share them. A picture of
// palette indices is measured on the gray levels its palette shows, exactly
// as it is displayed, when every entry the picture uses is gray (red = green
// = blue). A colour entry in use is not gray, as a colour pixel is; only an
// 8-bit bitmap then has its indices measured, as the tool has always
// measured them, and the run says so.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "image/RowReader.h"

namespace mottlex {

struct TPaletteEntry {
  std::uint16_t red = 0;
  std::uint16_t green = 0;
  std::uint16_t blue = 0;
};

class TGrayPalette {
 public:
  // `entries` in index order, each channel a level of `levelBits` bits;
  // indices have `indexBits` bits, and those past the entries have none.
  TGrayPalette(const std::vector<TPaletteEntry>& entries, int indexBits, int levelBits);

  // Every entry there is shows the gray level of its own index: the indices
  // are the levels (the usual palette of an 8-bit gray bitmap).
  bool IsIdentity() const { return identity_; }
  // Every entry there is is gray.
  bool IsAllGray() const { return allGray_; }
  bool IsColour(std::uint32_t index) const { return levels_[index] == kColour; }

  int IndexBits() const { return indexBits_; }
  int LevelBits() const { return levelBits_; }

  // Replaces each of `count` indices by its gray level; CorruptImage when an
  // index has no entry, NotGray when it has a colour one.
  TLoadFailure ToLevels(std::uint16_t* samples, std::int32_t count) const;

 private:
  static constexpr std::uint32_t kColour = 0x10000;
  static constexpr std::uint32_t kMissing = 0x20000;

  std::vector<std::uint32_t> levels_;  // per possible index: its gray level, or a mark
  int indexBits_;
  int levelBits_;
  bool identity_ = true;
  bool allGray_ = true;
};

// The gray levels of the palette indices `indices`, row by row: a row with
// an index without entry is CorruptImage, one with a colour entry NotGray.
// An identity palette hands `indices` back untouched.
std::unique_ptr<TRowReader> PaletteLevelRows(std::unique_ptr<TRowReader> indices, const TGrayPalette& palette);

// Opens the same index rows anew, from the first row; called only before
// DisplayedPaletteRows returns.
using TRowsOpener = std::function<std::unique_ptr<TRowReader>()>;

// The rows of a bitmap's palette indices `indices` as the run measures them:
// PaletteLevelRows when every entry the picture uses is gray, else the
// indices with Info().paletteIndices set. Which entries are used is known
// only from every index, so when the palette has both kinds of entry the
// rows are read once beforehand through `reopen`.
std::unique_ptr<TRowReader> DisplayedPaletteRows(std::unique_ptr<TRowReader> indices, const TGrayPalette& palette,
                                                 const TRowsOpener& reopen);

}  // namespace mottlex
