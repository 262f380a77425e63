/*
 * Turns rows of palette indices into rows of gray levels by wrapping one row reader in another. A
 * table built once from the palette gives each possible index its level or a mark for colour or
 * missing. Where colour entries exist, a separate reader is first run through the picture to see
 * whether it uses one; that decides between converting the indices and passing them on flagged as
 * indices.
 */
#include "decode/GrayPalette.h"

#include <algorithm>

namespace mottlex {

TGrayPalette::TGrayPalette(const std::vector<TPaletteEntry>& entries, int indexBits, int levelBits)
    : levels_(std::size_t{1} << indexBits, kMissing), indexBits_(indexBits), levelBits_(levelBits) {
  identity_ = indexBits == levelBits;
  // Entries beyond the index range are dropped; indices beyond the entries keep the missing mark.
  const std::size_t count = std::min(entries.size(), levels_.size());
  for (std::size_t i = 0; i < count; ++i) {
    const TPaletteEntry& entry = entries[i];
    const bool gray = entry.red == entry.green && entry.green == entry.blue;
    // Levels fit in 16 bits and both marks lie above them, so a mark can't be mistaken for a
    // level.
    levels_[i] = gray ? entry.red : kColour;
    allGray_ = allGray_ && gray;
    // Entry 0 at level 255 ends the identity but still counts as gray.
    identity_ = identity_ && gray && entry.red == i;
  }
}

TLoadFailure TGrayPalette::ToLevels(std::uint16_t* samples, std::int32_t count) const {
  // No branch per pixel: the marks are gathered and looked at once per row.
  std::uint32_t marks = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    // The lookup is unchecked: samples must be below 2^indexBits.
    const std::uint32_t level = levels_[samples[i]];
    marks |= level;
    samples[i] = static_cast<std::uint16_t>(level);
  }
  // Missing outranks colour: a row with both gathers 0x30000 and is CorruptImage. The samples are
  // already overwritten by then.
  if ((marks & kMissing) != 0) return TLoadOutcome::CorruptImage;
  if ((marks & kColour) != 0) return TLoadOutcome::NotGray;
  return {};
}

namespace {

// The gray levels of the indices, each row as it is read.
class TPaletteLevelRows final : public TRowReader {
 public:
  TPaletteLevelRows(std::unique_ptr<TRowReader> indices, const TGrayPalette& palette)
      : indices_(std::move(indices)), palette_(palette), info_(indices_->Info()) {
    info_.bitsPerSample = palette.LevelBits();
    // 8 level bits give 255.
    info_.maxValue = (std::uint32_t{1} << palette.LevelBits()) - 1;
  }

  const TImageInfo& Info() const override { return info_; }

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    if (const TLoadFailure failure = indices_->ReadRow(samples)) return failure;
    return palette_.ToLevels(samples, info_.width);
  }

 private:
  std::unique_ptr<TRowReader> indices_;
  TGrayPalette palette_;
  TImageInfo info_;
};

// The indices as they are, described as such.
class TPaletteIndexRows final : public TRowReader {
 public:
  // Info comes from the member, since the parameter is empty once moved from; indices_ must
  // therefore stay declared before info_.
  explicit TPaletteIndexRows(std::unique_ptr<TRowReader> indices)
      : indices_(std::move(indices)), info_(indices_->Info()) {
    info_.paletteIndices = true;
  }
  const TImageInfo& Info() const override { return info_; }
  TLoadFailure ReadRow(std::uint16_t* samples) override { return indices_->ReadRow(samples); }

 private:
  std::unique_ptr<TRowReader> indices_;
  TImageInfo info_;
};

// Whether any row of `rows` uses a colour entry. A row that cannot be read
// ends the look: the measuring reading ends at the same row.
bool UsesColourEntry(TRowReader& rows, const TGrayPalette& palette) {
  const TImageInfo& info = rows.Info();
  std::vector<std::uint8_t> used(std::size_t{1} << palette.IndexBits(), 0);
  std::vector<std::uint16_t> row(static_cast<std::size_t>(info.width));
  for (std::int32_t r = 0; r < info.height; ++r) {
    if (rows.ReadRow(row.data())) break;
    for (const std::uint16_t index : row) used[index] = 1;
  }
  for (std::size_t index = 0; index < used.size(); ++index) {
    // A missing index isn't a colour, so it is left for ToLevels to refuse.
    if (used[index] != 0 && palette.IsColour(static_cast<std::uint32_t>(index))) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<TRowReader> PaletteLevelRows(std::unique_ptr<TRowReader> indices, const TGrayPalette& palette) {
  if (palette.IsIdentity()) return indices;
  return std::make_unique<TPaletteLevelRows>(std::move(indices), palette);
}

std::unique_ptr<TRowReader> DisplayedPaletteRows(std::unique_ptr<TRowReader> indices, const TGrayPalette& palette,
                                                 const TRowsOpener& reopen) {
  if (!palette.IsAllGray()) {
    // The look uses up its reader's rows, so it needs its own and leaves `indices` at the first
    // row.
    const std::unique_ptr<TRowReader> firstLook = reopen();
    if (firstLook && UsesColourEntry(*firstLook, palette)) return std::make_unique<TPaletteIndexRows>(std::move(indices));
  }
  return PaletteLevelRows(std::move(indices), palette);
}

}  // namespace mottlex
