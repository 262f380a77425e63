/*
 * Measures repeat scans of one picture side by side, so that noise which changes between scans can
 * be split from what they share. Open loads the further scans, checks them against the first and
 * settles one row order; Beside then wraps the first scan's reader so that reading a row also
 * reads the same row of every further scan. The reading thread forms the pixel sums and spreads
 * and hands each completed row on, and GatherHandedRow adds it to the sums. Finish closes those
 * sums and fills the repeat profile, so it comes after the last row has been read.
 */
#include "run/FurtherScans.h"

#include <algorithm>

#include "stats/NoiseSplit.h"
#include "VectorClones.h"

namespace mottlex {
namespace {

// ---- The rows of all scans, combined pixel by pixel --------------------------

MOTTLEX_VECTOR_CLONES
void StartCombinedRow(const std::uint16_t* first, int width, std::uint32_t* sum, std::uint16_t* lowest,
                      std::uint16_t* highest) {
  // Starts the three rows afresh from the first scan, so nothing is carried over from the row
  // before.
  for (int c = 0; c < width; ++c) {
    sum[c] = first[c];
    lowest[c] = first[c];
    highest[c] = first[c];
  }
}

// With samples 10, 14 and 9 at one pixel over three scans, the sum ends at 33, the lowest at 9 and
// the highest at 14.
MOTTLEX_VECTOR_CLONES
void AddToCombinedRow(const std::uint16_t* row, int width, std::uint32_t* sum, std::uint16_t* lowest,
                      std::uint16_t* highest) {
  for (int c = 0; c < width; ++c) {
    sum[c] += row[c];
    lowest[c] = std::min(lowest[c], row[c]);
    highest[c] = std::max(highest[c], row[c]);
  }
}

// The difference cannot go below zero, because both rows start from the same sample and only move
// apart. Lowest 9 and highest 14 give 5.
MOTTLEX_VECTOR_CLONES
std::uint32_t LargestSpread(const std::uint16_t* lowest, const std::uint16_t* highest, int width) {
  std::uint32_t largest = 0;
  for (int c = 0; c < width; ++c) largest = std::max<std::uint32_t>(largest, highest[c] - lowest[c]);
  return largest;
}

std::string SizeText(const TLoadResult& load) {
  return std::to_string(load.width) + " x " + std::to_string(load.height);
}

// For example "8 bit, 0～255".
std::string DepthText(const TImageInfo& info) {
  return std::to_string(info.bitsPerSample) + " bit, 0～" + std::to_string(info.maxValue);
}

TScansRefusal RefusalOf(TRepeatOutcome outcome, const std::vector<std::string>& fields) {
  return {outcome, {ReportOf(outcome, fields)}, std::nullopt};
}

// The largest lag up to `lags` whose windows in both directions hold two
// values or more (the first scan's result needs lags 1 to 10 so, but an
// image without noise ends before them).
int LagsWithTwoValues(const TNoiseSums& sums, int lags) {
  // Stops at the first lag that falls short in either direction, so the result has no gaps: if lag
  // 3 has a single vertical value, the answer is 2 even when its horizontal count is large.
  int usable = 0;
  while (usable < std::min(lags, sums.Lags()) && sums.vertical[usable + 1].count >= 2 &&
         sums.horizontal[usable + 1].count >= 2) {
    ++usable;
  }
  return usable;
}

}  // namespace

// One further scan. Its reader starts in load.rows when the image is streamed and moves to rows in
// Open, with the region applied; sums is created in Beside and fed by GatherHandedRow until
// Finish.
struct TFurtherScans::TScan {
  std::unique_ptr<TGrayImage> store;  // for a bitmap the store holds; untouched otherwise
  TLoadResult load;
  std::unique_ptr<TRowReader> rows;
  std::unique_ptr<TRowNoiseSums> sums;
};

// The first scan's rows, each followed by the further scans' rows.
class TFurtherScans::TSideBySide final : public TRowReader {
 public:
  TSideBySide(std::unique_ptr<TRowReader> first, TFurtherScans& further)
      : first_(std::move(first)), further_(further) {}

  const TImageInfo& Info() const override { return first_->Info(); }

  // The first scan is read before the others because its samples start the combined row. A failure
  // in either place ends the reading with failedScan_ naming the scan.
  TLoadFailure ReadRow(std::uint16_t* samples) override {
    if (const TLoadFailure failure = first_->ReadRow(samples)) {
      further_.failedScan_ = 0;
      return failure;
    }
    return further_.AddRowsBeside(samples);
  }

 private:
  std::unique_ptr<TRowReader> first_;
  TFurtherScans& further_;
};

TFurtherScans::TFurtherScans(std::vector<TImageSource> scans, std::optional<TImageRegion> region,
                             TRepeatProfile& profile)
    : sources_(std::move(scans)), region_(region), profile_(profile) {}

// Defined here because destroying scans_ needs the complete TScan, which the header only declares.
TFurtherScans::~TFurtherScans() = default;

std::optional<TScansRefusal> TFurtherScans::CheckCount() const {
  if (sources_.size() < 2) return RefusalOf(TRepeatOutcome::TooFewScans, {});
  if (sources_.size() > kMaxSummedImages) {
    return RefusalOf(TRepeatOutcome::TooManyScans, {std::to_string(kMaxSummedImages)});
  }
  return std::nullopt;
}

// Scan k of sources_ becomes scans_[k - 1], since the first scan is loaded by the run itself. A
// refusal at any scan leaves the later ones unloaded.
std::optional<TScansRefusal> TFurtherScans::Open(const TLoadResult& first) {
  for (std::size_t k = 1; k < sources_.size(); ++k) {
    auto scan = std::make_unique<TScan>();
    scan->store.reset(new TGrayImage);  // left uninitialised: only a stored bitmap's rows are touched
    scan->load = sources_[k].Load(*scan->store);
    const int number = static_cast<int>(k);
    if (scan->load.outcome != TLoadOutcome::Loaded) {
      TScansRefusal refusal = NotMeasured(number);
      // The scan's own load message goes ahead of the line that names the scan.
      refusal.lines.insert(refusal.lines.begin(), ReportOf(scan->load.outcome));
      refusal.scanLoad = scan->load.outcome;
      return refusal;
    }
    if (std::optional<TScansRefusal> refusal = Check(number, scan->load, first)) return refusal;
    scans_.push_back(std::move(scan));
  }
  // The order must be settled before the loop below, which moves the streamed readers out of
  // load.rows and needs topLineFirst_ for the stored images.
  if (std::optional<TScansRefusal> refusal = ChooseRowOrder(first)) return refusal;
  for (const std::unique_ptr<TScan>& scan : scans_) {
    std::unique_ptr<TRowReader> rows =
        scan->load.rows ? std::move(scan->load.rows) : StoreRows(*scan->store, scan->load.info, topLineFirst_);
    scan->rows = region_ ? RegionRows(std::move(rows), *region_) : std::move(rows);
  }
  return std::nullopt;
}

// Compares whole images, before any region is cut out, so scans of different sizes are refused
// even if the region would fit them all.
std::optional<TScansRefusal> TFurtherScans::Check(int scan, const TLoadResult& load, const TLoadResult& first) const {
  const std::string number = std::to_string(scan + 1);
  if (load.width != first.width || load.height != first.height) {
    return RefusalOf(TRepeatOutcome::DifferentSize, {number, NameOf(scan), SizeText(load), SizeText(first)});
  }
  if (load.info.bitsPerSample != first.info.bitsPerSample || load.info.maxValue != first.info.maxValue) {
    return RefusalOf(TRepeatOutcome::DifferentDepth,
                     {number, NameOf(scan), DepthText(load.info), DepthText(first.info)});
  }
  return std::nullopt;
}

// Rows are paired by their place in the picture. A bitmap in the store can be
// read in either order; a streamed one comes bottom line first, every other
// format top line first, so those must agree.
std::optional<TScansRefusal> TFurtherScans::ChooseRowOrder(const TLoadResult& first) {
  // Stays empty until a streamed scan fixes the order; stored scans are skipped because they can
  // follow either.
  std::optional<bool> bottomUp;
  if (first.rows) bottomUp = first.rows->Info().bottomUp;
  for (std::size_t k = 0; k < scans_.size(); ++k) {
    if (!scans_[k]->load.rows) continue;
    const bool scanBottomUp = scans_[k]->load.rows->Info().bottomUp;
    if (!bottomUp) bottomUp = scanBottomUp;
    if (scanBottomUp != *bottomUp) {
      const int scan = static_cast<int>(k) + 1;
      return RefusalOf(TRepeatOutcome::DifferentRowOrder, {std::to_string(scan + 1), NameOf(scan)});
    }
  }
  // With a stored first scan and a streamed further one that runs top line first, this becomes
  // true and the stored rows are read that way too. If every scan is stored it stays false, and
  // all share the same order.
  topLineFirst_ = bottomUp.has_value() && !*bottomUp;
  return std::nullopt;
}

std::string TFurtherScans::NameOf(int scan) const { return sources_[static_cast<std::size_t>(scan)].Name(); }

TScansRefusal TFurtherScans::NotMeasured(int scan) const {
  return RefusalOf(TRepeatOutcome::ScanNotMeasured, {std::to_string(scan + 1), NameOf(scan)});
}

std::unique_ptr<TRowReader> TFurtherScans::Beside(std::unique_ptr<TRowReader> first, int lags, int threads) {
  const TImageInfo& info = first->Info();
  width_ = info.width;
  for (const std::unique_ptr<TScan>& scan : scans_) {
    scan->sums = std::make_unique<TRowNoiseSums>(width_, info.maxValue, lags);
  }
  sumImage_ = std::make_unique<TSummedRowNoiseSums>(width_, lags);
  // A handed-on row: the sums, then each further scan's samples; rows start
  // on cache lines.
  const std::size_t samples = static_cast<std::size_t>(width_);
  scanRowOffset_ = samples * sizeof(std::uint32_t);
  const std::size_t bytes = scanRowOffset_ + scans_.size() * samples * sizeof(std::uint16_t);
  // The row size is rounded up to a multiple of 64 bytes: width 100 with two further scans takes
  // 400 + 2 * 200 = 800 bytes, rounded to 832.
  handOff_ = std::make_unique<TRowHandOff>((bytes + 63) / 64 * 64, threads > 1,
                                           [this](const std::uint8_t* row) { GatherHandedRow(row); });
  lowest_.assign(static_cast<std::size_t>(width_), 0);
  highest_.assign(static_cast<std::size_t>(width_), 0);
  largestDifference_ = 0;
  profile_.width = info.width;
  profile_.height = info.height;
  profile_.pixelsPerMetreX = info.pixelsPerMetreX;
  profile_.pixelsPerMetreY = info.pixelsPerMetreY;
  return std::make_unique<TSideBySide>(std::move(first), *this);
}

// The first scan's samples enter only the sum row, as the run gathers that scan's own sums itself.
// The handed row is published after every scan has been read into it, so a failed row never
// reaches the sums.
TLoadFailure TFurtherScans::AddRowsBeside(const std::uint16_t* first) {
  std::uint8_t* handed = handOff_->NextRow();
  std::uint32_t* sum = SumRowIn(handed);
  StartCombinedRow(first, width_, sum, lowest_.data(), highest_.data());
  for (std::size_t k = 0; k < scans_.size(); ++k) {
    std::uint16_t* row = ScanRowIn(handed, k);
    if (const TLoadFailure failure = scans_[k]->rows->ReadRow(row)) {
      failedScan_ = static_cast<int>(k) + 1;
      return failure;
    }
    AddToCombinedRow(row, width_, sum, lowest_.data(), highest_.data());
  }
  largestDifference_ = std::max(largestDifference_, LargestSpread(lowest_.data(), highest_.data(), width_));
  handOff_->Publish();
  return {};
}

// Touches only the sums and the handed row, while the reading thread keeps the spreads and readers
// to itself; that separation lets the two run at once.
void TFurtherScans::GatherHandedRow(const std::uint8_t* row) {
  sumImage_->AddRow(SumRowIn(row));
  for (std::size_t k = 0; k < scans_.size(); ++k) scans_[k]->sums->AddRow(ScanRowIn(row, k));
}

void TFurtherScans::Finish(const TNoiseSums& first, int lags) {
  // Comes before any sums are closed, because handed-on rows are what feeds them.
  handOff_->Finish();
  // The first scan leads and the others follow in the order of sources_, so the means in the
  // profile line up with the scans.
  std::vector<TNoiseSums> sums{first};
  for (const std::unique_ptr<TScan>& scan : scans_) sums.push_back(scan->sums->Finish());
  lags = LagsWithTwoValues(first, lags);
  FillRepeatProfile(SplitNoise(sums, sumImage_->Finish(), lags), lags, profile_);
  profile_.means.clear();
  for (const TNoiseSums& scan : sums) {
    // Kept as an exact fraction in lowest terms, so the spread below has no rounding: a sum of 10
    // over 4 values gives 5/2.
    TExactRational mean = ExactRationalOf(scan.overall.sum) / ExactRationalOf(scan.overall.count);
    mean.canonicalize();
    profile_.means.push_back(mean);
  }
  const auto [lowest, highest] = std::minmax_element(profile_.means.begin(), profile_.means.end());
  profile_.meanSpread = *highest - *lowest;
  profile_.largestPixelDifference = largestDifference_;
  profile_.measured = true;
}

}  // namespace mottlex
